#pragma once

#include <type_traits>

#include "platform/scene/Object.h"

namespace aloft {

// A reference to a scene node or component that reads as none once the object is destroyed.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {  // NOLINT: implicit, like a pointer
        if (object) {
            slot_ = object->objectSlot();
            generation_ = object->objectGeneration();
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const {
        if (slot_ == 0) return nullptr;
        Object* o = Object::Lookup(slot_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsNone() const { return get() == nullptr; }
    void Reset() { slot_ = generation_ = 0; }

    // Two handles to the same object are equal; two handles to destroyed objects equal none.
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace aloft
