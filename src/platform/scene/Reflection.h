#pragma once

// The reflection layer: a component or record lists its fields and operations once, in a
// static Reflect(Reflection<T>&), and that one list drives scene loading, dumps, copies and UI
// bindings. Include this only in .cpp files; headers forward-declare Reflection<T>.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>

#include "platform/scene/AssetLibrary.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

namespace detail {
// Fails unless `j` (a number, or every number of an array, nested arrays included) lies in
// lo..hi.
void CheckRange(const std::string& field, const Json& j, double lo, double hi, LoadContext& ctx);
// The load error for a field that a file may not set, or "" when it may.
std::string RefusedFieldMessage(const FieldInfo& f, std::string_view ownerName);

// Holds ctx.ownRange at `on` while it lives.
class OwnRangeScope {
public:
    OwnRangeScope(LoadContext& ctx, bool on) : ctx_(ctx), old_(ctx.ownRange) { ctx.ownRange = on; }
    ~OwnRangeScope() { ctx_.ownRange = old_; }
    OwnRangeScope(const OwnRangeScope&) = delete;
    OwnRangeScope& operator=(const OwnRangeScope&) = delete;

private:
    LoadContext& ctx_;
    bool old_;
};

// Reads a value of type V into a scratch copy: every error a load would give, nothing set.
template <typename V>
std::function<void(const Json&, LoadContext&)> MakeCheck() {
    if constexpr (std::is_default_constructible_v<V>) {
        return [](const Json& j, LoadContext& ctx) {
            V v{};
            FieldCodec<V>::Load(v, j, ctx);
        };
    } else {
        return {};
    }
}

// The loader or checker `fn` with lo..hi checked first and in place of the default bound.
template <typename Fn>
auto WithRange(Fn fn, std::string what, double lo, double hi) {
    return [fn = std::move(fn), what = std::move(what), lo, hi](auto&&... args) {
        LoadContext& ctx = std::get<sizeof...(args) - 1>(std::forward_as_tuple(args...));
        const Json& j = std::get<sizeof...(args) - 2>(std::forward_as_tuple(args...));
        CheckRange(what, j, lo, hi, ctx);
        OwnRangeScope own(ctx, true);
        fn(std::forward<decltype(args)>(args)...);
    };
}
}  // namespace detail

template <typename T>
class Reflection {
public:
    using Owner = T;

    explicit Reflection(TypeInfo& info) : info_(info) {}

    // An authored or public field: read from scene files, written to dumps.
    template <typename F>
    Reflection& Field(const char* name, F T::*member) {
        info_.fields.push_back(MakeField(name, member, false));
        last_ = Last::Field;
        return *this;
    }
    // Private state: written to dumps only.
    template <typename F>
    Reflection& State(const char* name, F T::*member) {
        info_.fields.push_back(MakeField(name, member, true));
        last_ = Last::Field;
        return *this;
    }
    // A public field that the component works out itself (at load or every step): dumped, and
    // refused when a scene file sets it.
    template <typename F>
    Reflection& Computed(const char* name, F T::*member) {
        info_.fields.push_back(MakeField(name, member, true));
        info_.fields.back().computed = true;
        last_ = Last::Field;
        return *this;
    }
    // A field read through a getter and written through a setter (which may notify).
    template <typename V>
    Reflection& Property(const char* name, V (T::*get)() const, void (T::*set)(V)) {
        using Value = std::remove_cvref_t<V>;
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<Value>::kName;
        f.save = [get](const void* o, SaveContext& ctx) {
            return FieldCodec<Value>::Save((static_cast<const T*>(o)->*get)(), ctx);
        };
        f.load = [set](void* o, const Json& j, LoadContext& ctx) {
            Value v{};
            FieldCodec<Value>::Load(v, j, ctx);
            (static_cast<T*>(o)->*set)(v);
        };
        f.check = detail::MakeCheck<Value>();
        info_.fields.push_back(std::move(f));
        last_ = Last::Field;
        return *this;
    }

    // Metadata for the field or operation just added: only values lo..hi load (a number, or
    // every number of an array; an operation's argument). Checked wherever the value is read
    // from a file (scene, template, timeline), with the JSON path, in place of the default
    // bound (kDefaultNumberBound); setters called from code keep their own checks.
    Reflection& Range(double lo, double hi) {
        if (last_ == Last::Operation) {
            OperationInfo& op = info_.operations.back();
            op.hasRange = true;
            op.rangeMin = lo;
            op.rangeMax = hi;
            const std::string what = "the argument of " + op.name;
            op.call = detail::WithRange(std::move(op.call), what, lo, hi);
            if (op.check) op.check = detail::WithRange(std::move(op.check), what, lo, hi);
            return *this;
        }
        FieldInfo& f = info_.fields.back();
        f.hasRange = true;
        f.rangeMin = lo;
        f.rangeMax = hi;
        f.load = detail::WithRange(std::move(f.load), f.name, lo, hi);
        if (f.check) f.check = detail::WithRange(std::move(f.check), f.name, lo, hi);
        return *this;
    }

    Reflection& Operation(const char* name, void (T::*fn)()) {
        OperationInfo op;
        op.name = name;
        op.call = [fn](void* o, const Json&, LoadContext&) { (static_cast<T*>(o)->*fn)(); };
        info_.operations.push_back(std::move(op));
        last_ = Last::Operation;
        return *this;
    }
    template <typename A>
    Reflection& Operation(const char* name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        OperationInfo op;
        op.name = name;
        op.argTypeName = FieldCodec<Arg>::kName;
        op.call = [fn](void* o, const Json& j, LoadContext& ctx) {
            Arg a{};
            FieldCodec<Arg>::Load(a, j, ctx);
            (static_cast<T*>(o)->*fn)(a);
        };
        op.check = detail::MakeCheck<Arg>();
        info_.operations.push_back(std::move(op));
        last_ = Last::Operation;
        return *this;
    }

    // Takes the fields and operations of a reflected base class.
    template <typename B>
    Reflection& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo base;
        Reflection<B> rb(base);
        B::Reflect(rb);
        for (FieldInfo f : base.fields) {
            auto save = f.save;
            auto load = f.load;
            f.save = [save](const void* o, SaveContext& ctx) {
                return save(static_cast<const B*>(static_cast<const T*>(o)), ctx);
            };
            f.load = [load](void* o, const Json& j, LoadContext& ctx) {
                load(static_cast<B*>(static_cast<T*>(o)), j, ctx);
            };
            info_.fields.push_back(std::move(f));
        }
        for (OperationInfo op : base.operations) {
            auto call = op.call;
            op.call = [call](void* o, const Json& j, LoadContext& ctx) {
                call(static_cast<B*>(static_cast<T*>(o)), j, ctx);
            };
            info_.operations.push_back(std::move(op));
        }
        last_ = Last::None;
        return *this;
    }

private:
    template <typename F>
    static FieldInfo MakeField(const char* name, F T::*member, bool state) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<F>::kName;
        f.state = state;
        f.save = [member](const void* o, SaveContext& ctx) {
            return FieldCodec<F>::Save(static_cast<const T*>(o)->*member, ctx);
        };
        f.load = [member](void* o, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::Load(static_cast<T*>(o)->*member, j, ctx);
        };
        f.check = detail::MakeCheck<F>();
        return f;
    }

    enum class Last { None, Field, Operation };
    TypeInfo& info_;
    Last last_ = Last::None;
};

// The reflected shape of a plain record (a struct with a static Reflect).
template <typename T>
const TypeInfo& RecordType() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.type = typeid(T);
        Reflection<T> r(i);
        T::Reflect(r);
        return i;
    }();
    return info;
}

template <typename R>
using ReflectedOwner = typename std::remove_reference_t<R>::Owner;

// Each name written once. In a Reflect(Reflection<T>& r):
//   ALOFT_FIELD(r, x)             r.Field("x", &T::x)
//   ALOFT_STATE(r, x)             r.State("x", &T::x_)       private member, trailing underscore
//   ALOFT_COMPUTED(r, x)          r.Computed("x", &T::x)
//   ALOFT_PROPERTY(r, x, SetX)    r.Property("x", &T::x, &T::SetX)
//   ALOFT_OPERATION(r, Name)      r.Operation("Name", &T::Name)
// Each returns the Reflection, so metadata can follow. The two-argument calls stay for a scene
// name that differs from the member's.
#define ALOFT_FIELD(r, member) (r).Field(#member, &::aloft::ReflectedOwner<decltype(r)>::member)
#define ALOFT_STATE(r, member) (r).State(#member, &::aloft::ReflectedOwner<decltype(r)>::member##_)
#define ALOFT_COMPUTED(r, member) \
    (r).Computed(#member, &::aloft::ReflectedOwner<decltype(r)>::member)
#define ALOFT_PROPERTY(r, member, setter)                                \
    (r).Property(#member, &::aloft::ReflectedOwner<decltype(r)>::member, \
                 &::aloft::ReflectedOwner<decltype(r)>::setter)
#define ALOFT_OPERATION(r, fn) (r).Operation(#fn, &::aloft::ReflectedOwner<decltype(r)>::fn)

namespace detail {
Json SaveFields(const TypeInfo& type, const void* owner, SaveContext& ctx);
// Sets the fields present in `j`; an unknown field or a state field is a load error.
void LoadFields(const TypeInfo& type, void* owner, const Json& j, LoadContext& ctx,
                std::string_view ownerName);
}  // namespace detail

template <typename T>
requires detail::IsRecord<T>
struct FieldCodec<T, void> {
    static constexpr const char* kName = "record";
    static Json Save(const T& v, SaveContext& ctx) {
        return detail::SaveFields(RecordType<T>(), &v, ctx);
    }
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        detail::LoadFields(RecordType<T>(), &v, j, ctx, "record");
    }
};

// Shared assets (meshes, materials, clips): the name of an asset of the scene, or an inline
// description such as {"box": [2, 0.02, 0.3]}.
template <typename T>
requires std::is_base_of_v<Asset, T>
struct FieldCodec<std::shared_ptr<T>, void> {
    static constexpr const char* kName = "asset";
    static Json Save(const std::shared_ptr<T>& a, SaveContext&) { return Asset::SaveRef(a.get()); }
    static void Load(std::shared_ptr<T>& a, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            a.reset();
            return;
        }
        // As for named curves and ramps: only the scene's library can tell.
        if (ctx.checkOnly) return;
        if (!ctx.assets) ctx.Fail("no asset library to look up an asset in");
        a = std::dynamic_pointer_cast<T>(ctx.assets->Resolve(T::kAssetKind, j, ctx));
        if (!a) ctx.Fail(std::string("expected a ") + T::kAssetKind + " asset");
    }
};

template <typename T>
void FieldCodec<Handle<T>>::Load(Handle<T>& h, const Json& j, LoadContext& ctx) {
    h.Reset();
    if (j.is_null()) return;
    Handle<T>* target = &h;
    std::string kind;
    if constexpr (std::is_same_v<T, SceneNode>) {
        kind = "node";
    } else {
        const TypeInfo* info = ComponentRegistry::Get().Find(typeid(T));
        kind = info ? info->name : "component";
    }
    ctx.LoadRef(
        j, kind,
        [](Object* o) -> Object* {
            if constexpr (std::is_same_v<T, SceneNode>) {
                if (auto* n = dynamic_cast<SceneNode*>(o)) return n;
                if (auto* c = dynamic_cast<Component*>(o)) return &c->node();
                return nullptr;
            } else {
                if (auto* n = dynamic_cast<SceneNode*>(o)) return n->GetComponent<T>();
                return dynamic_cast<T*>(o);
            }
        },
        [target](Object* o) { *target = Handle<T>(static_cast<T*>(o)); });
}

template <typename T>
void RegisterComponentType(const char* name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = typeid(T);
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->toOwner = [](Component* c) -> void* { return static_cast<T*>(c); };
    info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    // &T::hook names Component's own unless T or a base between overrides it.
    using Plain = void (Component::*)();
    info->hooks = static_cast<uint8_t>(
        (std::is_same_v<decltype(&T::onPhysicsStep), Plain> ? 0 : Component::kPhysicsStepHook) |
        (std::is_same_v<decltype(&T::onFrame), Plain> ? 0 : Component::kFrameHook) |
        (std::is_same_v<decltype(&T::onLateFrame), Plain> ? 0 : Component::kLateFrameHook));
    Reflection<T> r(*info);
    T::Reflect(r);
    ComponentRegistry::Get().Add(std::move(info));
}

// Registers a component type under its class name: one line in its .cpp.
#define ALOFT_COMPONENT(T)                                                      \
    namespace {                                                                 \
    const bool kRegistered_##T = (::aloft::RegisterComponentType<T>(#T), true); \
    }

}  // namespace aloft
