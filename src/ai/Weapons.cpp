#include "ai/Weapons.h"

#include <algorithm>
#include <vector>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// Frame steps are floats added up in a double clock: ten 0.02f frames make 0.19999999553 s,
// short of the 0.2f interval, and without slack every shot would slip a frame late. The slack
// is a relative 1e-5 (2 microseconds of 0.2 s): far above the float rounding of the steps
// (6e-8), far below any frame.
constexpr double kReloadSlack = 1e-5;

}  // namespace

bool Cannon::ProjectileHoldsThis() const {
    std::vector<const Cannon*> seen, todo{this};
    while (!todo.empty()) {
        const Cannon* c = todo.back();
        todo.pop_back();
        SceneNode* p = c->projectile.get();
        if (!p) continue;
        // Projectile templates are kept inactive: their cannons count too.
        for (const Cannon* in : p->GetComponentsInChildren<Cannon>(true)) {
            if (in == this) return true;
            if (std::find(seen.begin(), seen.end(), in) == seen.end()) {
                seen.push_back(in);
                todo.push_back(in);
            }
        }
    }
    return false;
}

void Cannon::onLoad() {
    if (ProjectileHoldsThis())
        FailLoad("projectile", "the projectile '" + projectile->Path() +
                                   "' holds this Cannon: every shot would fire shots");
    checkedProjectile_ = projectile;
}

void Cannon::onStart() {
    rb_ = node().GetComponent<RigidBody>();
    lastShot_ = prevShotTime;
}

void Cannon::onFrame() {
    // A press let go within the frame is still a press: a quick tap fires once.
    const Input& input = scene().input();
    if (!input.GetKey(key_Fire) && !input.GetKeyDown(key_Fire)) return;
    const double t = scene().time().time;
    // A new value from outside (a timeline) takes over from the double copy.
    if (prevShotTime != static_cast<float>(lastShot_)) lastShot_ = prevShotTime;
    if (t - lastShot_ < static_cast<double>(reloadInterval) * (1.0 - kReloadSlack)) return;
    const SceneNode* original = projectile.get();
    if (!original) return;
    // A projectile changed in flight is checked as the load checks it, and not fired.
    if (checkedProjectile_.get() != original) {
        if (ProjectileHoldsThis()) {
            if (!warnedSelf_)
                Log::Warning(Str() << "Cannon on '" << node().Path() << "': the projectile '"
                                   << original->Path() << "' holds this Cannon; it does not fire");
            warnedSelf_ = true;
            return;
        }
        checkedProjectile_ = projectile;
    }
    lastShot_ = t;
    prevShotTime = static_cast<float>(t);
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
    if (!body) {
        if (!warnedNoBody_)
            Log::Warning("Cannon: the projectile has no RigidBody; it is not pushed");
        warnedNoBody_ = true;
        return;
    }
    const Vec3 impulse = forward * shotForce;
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
    ALOFT_FIELD(r, shotForce).Range(0, 1e5);
    ALOFT_STATE(r, rb);
    ALOFT_FIELD(r, prevShotTime);
    ALOFT_FIELD(r, reloadInterval).Range(0, 3600);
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
