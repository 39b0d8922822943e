#pragma once

#include <vector>

#include "game/WorldShiftListener.h"
#include "platform/core/Vec3.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;
class SceneNode;

// Keeps the object it sits on near the world origin so that single-precision positions stay
// precise on a long flight: after every frame, once the object is more than `distance` from the
// origin, every root of the scene moves back by the object's position (bodies keep their
// velocities), the trail's particles with them, and bodies left far from the new origin are put
// to sleep. `absolutePosition` is where the object is in the unshifted world. Nodes gathered at
// start that have since been destroyed are skipped; components that keep world positions of their
// own hear of each shift through WorldShiftListener. A root with no components (a group) stays put
// and its children move instead, so their local positions stay small.
class FloatingOriginAdvanced : public Component {
public:
    float distance = 100.0f;  // metres from the origin beyond which the world shifts
    bool collectObjectsOnce = true;
    bool checkParticles = true;
    bool checkPhysics = true;
    float physicsDistance = 1000.0f;  // metres; 0 leaves sleep thresholds alone
    float defaultSleepThreshold = 0.14f;
    Handle<SceneNode> trailRenderer;
    float distanceSqr = 0.0f;
    float physicsDistanceSqr = 0.0f;
    Vec3 absolutePosition;
    Vec3 worldOffset;  // the sum of every shift so far
    bool originChanged = false;

    static std::vector<Handle<SceneNode>> collectedNodes;
    static std::vector<Handle<RigidBody>> physicsObjects;
    static Handle<ParticleSystem> trailSystem;

    void onStart() override;
    void onLateFrame() override;

    void CollectObjectsOnce();
    void ManageFloatingOrigin();

    static void Reflect(Reflection<FloatingOriginAdvanced>& r);

private:
    std::vector<Handle<SceneNode>> objects_;  // the latest search, without collectObjectsOnce
    std::vector<ParticleSystem::Particle> particles_;
};

// A list of nodes with no behaviour, kept for scenes that name it.
class FloatingOrigin : public Component {
public:
    std::vector<Handle<SceneNode>> objs;

    static void Reflect(Reflection<FloatingOrigin>& r);
};

}  // namespace aloft
