/*
 * Joins a collider component to its scene's physics world on load and takes it out again on
 * destruction. Both onDestroy and the destructor test world_, so a collider that was never
 * registered is left alone.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/ColliderCore.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

Collider::Collider() : core_(std::make_unique<ColliderCore>()) {}

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

void Collider::onLoad() {
    PhysicsWorld::Of(scene()).core().Register(*this);
}

void Collider::onDestroy() {
    if (world_) world_->Unregister(*this);
}

// A trigger's owner is a body it merely rides with, so the role is tested before the owner is
// handed out.
RigidBody* Collider::attachedRigidbody() const {
    return core_->role == ColliderCore::Role::Part ? core_->owner : nullptr;
}

Vec3 Collider::worldScale() const {
    Vec3 s = node().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

void Collider::Reflect(Reflection<Collider>& r) {
    ALOFT_FIELD(r, isTrigger);
    ALOFT_FIELD(r, center);
}

}  // namespace aloft
