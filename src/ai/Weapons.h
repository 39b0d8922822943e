#pragma once

#include <string>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;
class SceneNode;

// Fires copies of `projectile` while the fire key is held (or in a frame it was pressed, however
// briefly), at most one per `reloadInterval` seconds of game time: each leaves 3 m ahead with the
// firing body's velocity plus an impulse along the cannon's forward axis, and the firing body takes
// the same impulse backwards.
class Cannon : public Component {
public:
    Handle<SceneNode> projectile;  // a template with a RigidBody (and a ProjDestroy)
    float shotForce = 300.0f;      // newton-seconds
    float prevShotTime = 0.0f;     // game time of the last shot, seconds
    float reloadInterval = 0.2f;   // seconds
    std::string key_Fire = "R";

    // Refuses a projectile that holds this cannon (its own object, an object above it, or a
    // projectile of a cannon inside that leads back here): every shot would fire shots.
    void onLoad() override;
    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<Cannon>& r);

private:
    // The projectile holds this cannon, directly or through the cannons it holds.
    bool ProjectileHoldsThis() const;

    Handle<RigidBody> rb_;
    // prevShotTime in double: a float of the game clock rounds by more than the reload slack
    // after about a minute of flight, enough to put a shot a frame late.
    double lastShot_ = 0.0;
    Handle<SceneNode> checkedProjectile_;  // the projectile ProjectileHoldsThis last passed
    bool warnedNoBody_ = false;
    bool warnedSelf_ = false;
};

// Pushes its body toward `target` every frame along a smoothed direction (weights 0.98 and 0.02
// per frame, so it turns slowly and its push builds up over the first second), at `offset` in its
// own frame: a point ahead of the centre of mass turns it into the push.
class Missile : public Component {
public:
    Handle<SceneNode> target;
    float forceGain = 1.0f;  // newtons per unit of smoothed direction
    Vec3 tdLP;               // the smoothed direction to the target
    Vec3 offset;             // where the force acts, in the missile's frame
    static constexpr float a = 0.98f;
    static constexpr float b = 0.01999998f;

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<Missile>& r);

private:
    Handle<RigidBody> missileRB_;
};

// Removes its object once it has lived `lifeTime` seconds of game time, so shots do not pile up.
class ProjDestroy : public Component {
public:
    static constexpr float lifeTime = 7.0f;
    float startTime = 0.0f;

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<ProjDestroy>& r);
};

}  // namespace aloft
