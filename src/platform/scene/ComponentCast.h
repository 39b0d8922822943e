#pragma once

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
    static std::vector<std::pair<const std::type_info*, bool>> known;  // main thread only
    const std::type_info* type = &typeid(*c);
    for (const auto& [t, is] : known)
        if (t == type) return is ? static_cast<T*>(c) : nullptr;
    T* cast = dynamic_cast<T*>(c);
    known.emplace_back(type, cast != nullptr);
    return cast;
}

}  // namespace aloft
