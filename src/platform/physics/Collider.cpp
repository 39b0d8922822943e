/*
 * Ties a collider component to its scene's physics world: it registers on load, and both onDestroy
 * and the destructor unregister it while world_ is set.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/ColliderCore.h"
#include "platform/physics/ContactMaterial.h"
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
    // The named values go in before Register, so the collider joins the world with them already
    // set; an unknown name only logs a warning and registration still goes ahead.
    if (!surface.empty() && !contact_material::ApplyNamed(*this))
        Log::Warning(Str() << "Collider on '" << node().Path() << "': no surface named '" << surface
                           << "' (grass, tarmac, airframe, tyre); the fields as set");
    PhysicsWorld::Of(scene()).core().Register(*this);
}

void Collider::onDestroy() {
    if (world_) world_->Unregister(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    // A trigger's core can hold an owner too, the body it rides with, so the role decides and not
    // the pointer.
    return core_->role == ColliderCore::Role::Part ? core_->owner : nullptr;
}

Vec3 Collider::worldScale() const {
    Vec3 s = node().lossyScale();
    // Mirrored nodes have negative scale; -2 becomes 2 here.
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

void Collider::Reflect(Reflection<Collider>& r) {
    ALOFT_FIELD(r, isTrigger);
    ALOFT_FIELD(r, center);
    ALOFT_FIELD(r, friction).Range(0, 10);
    ALOFT_FIELD(r, rollingFriction).Range(0, 1);
    ALOFT_FIELD(r, spinningFriction).Range(0, 1);
    ALOFT_FIELD(r, restitution).Range(0, 1);
    ALOFT_FIELD(r, contactStiffness).Range(0, 1e9);
    ALOFT_FIELD(r, contactDamping).Range(0, 1e9);
    ALOFT_FIELD(r, surface);
}

}  // namespace aloft
