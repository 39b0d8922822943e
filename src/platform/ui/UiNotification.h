#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/scene/FieldCodec.h"
#include "platform/ui/UiBinding.h"

namespace aloft {

class Component;

// A control's notification (onValueChanged, onClick): operations bound in the scene file
// (`bindings`, a JSON array of UiBinding) and C++ listeners added in code. Invoke calls the
// bindings in file order, then the listeners in the order they were added. Listeners are not
// saved or copied with the component; a copy gets the bindings only.
template <typename... Args>
class UiNotification {
    static_assert(sizeof...(Args) <= 1, "a notification carries at most one value");

public:
    using Listener = std::function<void(Args...)>;

    std::vector<UiBinding> bindings;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // `source` is the control (for the scene and for messages).
    void Invoke(const Component& source, const char* name, Args... args) const {
        Json value;
        if constexpr (sizeof...(Args) == 1) value = Json(args...);
        // Copies: a listener may add or remove listeners, or rebind.
        std::vector<UiBinding> calls = bindings;
        for (const UiBinding& b : calls) b.Invoke(source, name, value);
        auto listeners = listeners_;
        for (auto& [id, fn] : listeners) fn(args...);
    }

    // The value's kind for binding checks: "float", "int", "bool", or "" for none.
    static std::string ValueKind() {
        if constexpr (sizeof...(Args) == 0)
            return "";
        else
            return (FieldCodec<std::remove_cvref_t<Args>>::kName, ...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

template <typename... Args>
struct FieldCodec<UiNotification<Args...>> {
    static constexpr const char* kName = "notification";
    static Json Save(const UiNotification<Args...>& n, SaveContext& ctx) {
        Json out = Json::array();
        for (const UiBinding& b : n.bindings) out.push_back(UiBinding::Save(b, ctx));
        return out;
    }
    static void Load(UiNotification<Args...>& n, const Json& j, LoadContext& ctx) {
        if (!j.is_array())
            ctx.FailType("an array of bindings [{\"target\", \"component\", \"call\"}]", j);
        // Sized first: pending target references keep pointers to the elements.
        n.bindings.clear();
        n.bindings.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            UiBinding::Load(n.bindings[i], j[i], ctx, UiNotification<Args...>::ValueKind());
        }
    }
};

}  // namespace aloft
