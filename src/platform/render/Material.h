#pragma once

#include "platform/core/Color.h"
#include "platform/scene/AssetLibrary.h"

namespace aloft {

// Surface look of a mesh, line or particle; shared between renderers that name it. Changing
// `color` at run time changes every user of the material.
class Material : public Asset {
public:
    static constexpr const char* kAssetKind = "materials";

    Color color = Color::White();
    bool transparent = false;  // blended with what lies behind, drawn after opaque things
    float smoothness = 0.2f;   // 0 matt .. 1 glossy
    bool unlit = false;        // ignores the sun (markers, UI-like lines)
};

}  // namespace aloft
