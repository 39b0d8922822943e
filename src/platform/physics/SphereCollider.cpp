/*
 * Builds a Bullet sphere from the radius and the largest of the three scale axes; Key is made of
 * those same two inputs.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics/BulletMath.h"
#include "platform/scene/Reflection.h"

namespace aloft {

Collider::ShapeKey SphereCollider::Key(Vec3 scale) const {
    return {{radius, std::max({scale.x, scale.y, scale.z})}, nullptr};
}

Collider::ShapeBuild SphereCollider::MakeShape(Vec3 scale) const {
    if (!std::isfinite(radius)) return {};
    // A radius of -0.5 at scale (1, 2, 3) gives 1.5; the floor of 1e-4 keeps a zero radius from
    // making an empty sphere.
    float r = std::max(std::fabs(radius) * std::max({scale.x, scale.y, scale.z}), 1e-4f);
    float volume = 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
    return {new btSphereShape(r), Vec3{}, volume};
}

void SphereCollider::Reflect(Reflection<SphereCollider>& r) {
    r.Inherit<Collider>();
    ALOFT_FIELD(r, radius);
}

ALOFT_COMPONENT(SphereCollider)

}  // namespace aloft
