/*
 * Three independent components for firing: Cannon copies a projectile template into the scene and
 * pushes it off, Missile pushes its own body toward a target, and ProjDestroy removes its node
 * once its time is up. Both weapons look up their rigid body in onStart and act on it in onFrame.
 */
#include "ai/Weapons.h"

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void Cannon::onStart() {
    rb_ = node().GetComponent<RigidBody>();
}

void Cannon::onFrame() {
    if (!scene().input().GetKey(key_Fire)) return;
    const float t = static_cast<float>(scene().time().time);
    if (t - prevShotTime < reloadInterval) return;
    const SceneNode* original = projectile.get();
    if (!original) return;
    // Set before the copy is made, so a shot skipped because the scene is full also waits out the
    // reload interval instead of trying again on the next frame.
    prevShotTime = t;
    const Vec3 forward = node().forward().Normalized();
    SceneNode* copy = nullptr;
    try {
        copy = &scene().Instantiate(*original, node().position() + forward * 3.0f,
                                    original->rotation());
    } catch (const LoadError& e) {
        // A full scene ends no flight: the shot is skipped.
        if (e.message().find("objects in the scene") == std::string::npos) throw;
        return;
    }
    SceneNode& shot = *copy;
    shot.SetActive(true);  // the template may sit inactive in the scene
    RigidBody* body = shot.GetComponent<RigidBody>();
    // Without a body the copy stays in the scene where it was placed, and the cannon feels no
    // recoil. The warning comes once per cannon.
    if (!body) {
        if (!warnedNoBody_)
            Log::Warning("Cannon: the projectile has no RigidBody; it is not pushed");
        warnedNoBody_ = true;
        return;
    }
    const Vec3 impulse = forward * shotForce;
    // The shot first takes on the speed of the firing body, so the impulse adds to it and the shot
    // does not fall behind a moving aircraft.
    if (RigidBody* firing = rb_.get()) body->SetVelocity(firing->velocity());
    body->AddForce(impulse, RigidBody::ForceMode::Impulse);
    if (RigidBody* firing = rb_.get()) firing->AddForce(-impulse, RigidBody::ForceMode::Impulse);
}

void Missile::onStart() {
    missileRB_ = node().GetComponent<RigidBody>();
}

void Missile::onFrame() {
    const SceneNode* t = target.get();
    RigidBody* body = missileRB_.get();
    if (!t || !body) return;
    const Vec3 u = (t->position() - node().position()).Normalized();
    tdLP = tdLP * a + u * b;
    // The force acts at a point given in the node's own space, so an offset away from the centre
    // of mass also turns the body.
    body->AddForceAtPosition(tdLP * forceGain, node().TransformPoint(offset));
}

void ProjDestroy::onStart() {
    // Replaces any loaded value, so the lifetime counts from this node's own start.
    startTime = static_cast<float>(scene().time().time);
}

void ProjDestroy::onFrame() {
    if (static_cast<float>(scene().time().time) - startTime > lifeTime) scene().Destroy(node());
}

void Cannon::Reflect(Reflection<Cannon>& r) {
    ALOFT_FIELD(r, projectile);
    ALOFT_FIELD(r, shotForce);
    ALOFT_STATE(r, rb);
    ALOFT_FIELD(r, prevShotTime);
    ALOFT_FIELD(r, reloadInterval);
    ALOFT_FIELD(r, key_Fire);
}

void Missile::Reflect(Reflection<Missile>& r) {
    ALOFT_FIELD(r, target);
    ALOFT_STATE(r, missileRB);
    ALOFT_FIELD(r, forceGain);
    ALOFT_FIELD(r, tdLP);
    ALOFT_FIELD(r, offset);
}

void ProjDestroy::Reflect(Reflection<ProjDestroy>& r) {
    ALOFT_FIELD(r, startTime);
}

ALOFT_COMPONENT(Cannon)
ALOFT_COMPONENT(Missile)
ALOFT_COMPONENT(ProjDestroy)

}  // namespace aloft
