/*
 * Supplies endless level ground as a static Bullet plane whose shape ignores the node's scale.
 */
#include "platform/physics/PlaneCollider.h"

#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>

#include "platform/scene/Reflection.h"

namespace aloft {

Collider::ShapeKey PlaneCollider::Key(Vec3) const {
    return {};  // scale changes nothing: the plane has no extent
}

// The normal is local up and the offset zero, so the plane runs through the shape's origin.
Collider::ShapeBuild PlaneCollider::MakeShape(Vec3) const {
    return {new btStaticPlaneShape(btVector3(0, 1, 0), 0), Vec3{}, 0.0f};
}

void PlaneCollider::Reflect(Reflection<PlaneCollider>& r) {
    r.Inherit<Collider>();
}

ALOFT_COMPONENT(PlaneCollider)

}  // namespace aloft
