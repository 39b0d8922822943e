#pragma once

#include <array>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"

namespace aloft {

// dynamic_cast<T*> for components, remembered per concrete class: the scene's lookups
// (FindComponents every frame, GetComponent) ask the same few questions over and over, and a
// failed dynamic_cast compares type names string by string. The first answer for each concrete
// class is the dynamic_cast's own; later ones are a pointer comparison and a static_cast, which
// is exact for the single, non-virtual inheritance components use.
template <typename T>
T* ComponentCast(Component* c) {
    if (c == nullptr) return nullptr;
    using Answer = std::pair<const std::type_info*, bool>;
    static std::vector<Answer> known;  // main thread only
    // A few dozen classes get asked about: the latest answers sit where their type's address
    // points (type_info objects lie 16 bytes or more apart), before the search of the rest.
    static std::array<Answer, 16> recent{};
    const std::type_info* type = &typeid(*c);
    Answer& slot = recent[(reinterpret_cast<uintptr_t>(type) >> 4) % recent.size()];
    if (slot.first == type) return slot.second ? static_cast<T*>(c) : nullptr;
    for (const Answer& a : known)
        if (a.first == type) {
            slot = a;
            return a.second ? static_cast<T*>(c) : nullptr;
        }
    T* cast = dynamic_cast<T*>(c);
    known.emplace_back(type, cast != nullptr);
    slot = known.back();
    return cast;
}

}  // namespace aloft
