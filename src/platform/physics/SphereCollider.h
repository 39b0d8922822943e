#pragma once

#include "platform/physics/Collider.h"

namespace aloft {

// A sphere centred on `center`; a non-uniformly scaled node uses its largest scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // metres, local

    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;

    static void Reflect(Reflection<SphereCollider>& r);
};

}  // namespace aloft
