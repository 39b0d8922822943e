/*
 * Turns a radius, a total height and an axis into a Bullet capsule at the node's world scale. Key
 * lists every value MakeShape reads, so a change to any of them shows up as a different key.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/BulletMath.h"
#include "platform/scene/Reflection.h"

namespace aloft {

Collider::ShapeKey CapsuleCollider::Key(Vec3 scale) const {
    return {{radius, height, static_cast<float>(direction), scale.x, scale.y, scale.z}, nullptr};
}

Collider::ShapeBuild CapsuleCollider::MakeShape(Vec3 scale) const {
    if (!std::isfinite(radius) || !std::isfinite(height)) return {};
    int axis = std::clamp(direction, 0, 2);
    // The radius scales with the larger of the two scales across the axis.
    float across = axis == 0   ? std::max(scale.y, scale.z)
                   : axis == 1 ? std::max(scale.x, scale.z)
                               : std::max(scale.x, scale.y);
    float r = std::max(std::fabs(radius) * across, 1e-4f);
    float length = std::fabs(height) * scale[axis];
    // With the default sizes at unit scale, length 2 and r 0.5 leave a cylinder of 1. A height of
    // 0.6 would leave -0.4, so it is held at 0 and only the two caps remain.
    float cylinder = std::max(length - 2.0f * r, 0.0f);  // Bullet's height is the cylinder part
    btCollisionShape* shape =
        axis == 0   ? static_cast<btCollisionShape*>(new btCapsuleShapeX(r, cylinder))
        : axis == 1 ? static_cast<btCollisionShape*>(new btCapsuleShape(r, cylinder))
                    : static_cast<btCollisionShape*>(new btCapsuleShapeZ(r, cylinder));
    // Cylinder plus one whole sphere from the two caps, with πr² factored out: r 0.5 and cylinder
    // 1 give about 1.31 m³.
    float volume = std::numbers::pi_v<float> * r * r * (cylinder + 4.0f / 3.0f * r);
    return {shape, Vec3{}, volume};
}

void CapsuleCollider::Reflect(Reflection<CapsuleCollider>& r) {
    r.Inherit<Collider>();
    ALOFT_FIELD(r, radius);
    ALOFT_FIELD(r, height);
    ALOFT_FIELD(r, direction).Range(0, 2);  // x, y, z
}

ALOFT_COMPONENT(CapsuleCollider)

}  // namespace aloft
