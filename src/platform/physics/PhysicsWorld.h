#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Vec3.h"
#include "platform/scene/SceneService.h"

namespace aloft {

class Collider;
class RigidBody;
class Scene;
class SceneNode;
class WorldCore;

// The scene's rigid-body world (Bullet inside). Added to every scene; components reach it
// through PhysicsWorld::Of(scene). Each fixed step, after every onPhysicsStep hook:
//   1. nodes moved by code carry their bodies along (velocity kept), and new, changed or
//      removed bodies, colliders and joints are brought into the world;
//   2. the world is stepped in equal internal substeps (see WorldCore for how many);
//   3. every moved body's pose is written back to its node, parents before children;
//   4. trigger entries are reported (onZoneEntered on every component of the trigger's node).
// Layers: every node is on one of 32 layers (SceneNode::layer()); two layers collide unless
// switched off here. Bodies on the same layer collide by default.
class PhysicsWorld : public SceneService {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    struct RaycastHit {
        Vec3 point;                 // world
        Vec3 normal;                // unit, world, facing the ray
        float distance = 0.0f;      // metres from the origin
        SceneNode* node = nullptr;  // the body's node, or the static collider's node
        RigidBody* body = nullptr;  // none for static colliders
    };

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // The world of a scene; made on first use in a scene built without the registered systems.
    static PhysicsWorld& Of(Scene& scene);

    // Switches collisions between two layers off (ignore) or on again. Bodies of those layers
    // that touch now are separated at once (their contacts are dropped and they wake up).
    // Layers outside 0..31 are refused with a warning.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // The layers that a body on `layer` collides with, as a bit mask; pass it to Raycast to cast
    // as that layer would collide.
    uint32_t CollisionMask(int layer) const;

    // Closest hit of a ray on the colliders of the given layers (triggers are never hit).
    // A zero direction, a non-finite input or a non-positive distance hits nothing.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers);

    // Newton-seconds that the body's contacts with static colliders (the ground, walls) pushed
    // with in the last fixed step, all its substeps: divided by the mass, how much speed they
    // took away.
    float StaticContactImpulse(const RigidBody& body);

    // The most internal substeps any group of touching bodies took in the last fixed step (1
    // unless a spinning hinge or a fast body's air forces needed more).
    int lastSubsteps() const;

    void OnUiEvents(Scene& scene) override;
    void OnFixedStep(Scene& scene, float fixedDeltaTime) override;

    // For physics/ only: the Bullet side.
    WorldCore& core() { return *core_; }

private:
    std::unique_ptr<WorldCore> core_;
};

}  // namespace aloft
