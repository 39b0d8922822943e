#pragma once

#include "platform/physics/Collider.h"

namespace aloft {

// A capsule centred on `center` along one of the node's axes: a cylinder with two
// hemispherical caps. A height below two radii gives a sphere.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // metres, local
    float height = 2.0f;  // metres, total length including both caps
    int direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z

    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;

    static void Reflect(Reflection<CapsuleCollider>& r);
};

}  // namespace aloft
