#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Vec3.h"
#include "platform/physics/TriggerTracker.h"

namespace aloft {

class BodyCore;
class Collider;
class DynamicsWorld;
class Joint;
class RigidBody;
class Scene;

// The Bullet side of a PhysicsWorld: keeps Bullet in line with the scene's bodies, colliders
// and joints, and steps it.
//
// Substeps: each fixed step runs as n equal Bullet steps of dt / n, driven here (Bullet clears
// forces after every stepSimulation call, so gathered forces are given again each substep).
// n is chosen per group of bodies that touch: what is jointed together, and what overlaps in
// the broadphase (or may within the step: a substepping body's box is swept along its travel).
// Each group with a different n steps in a pass of its own while the others are held out of
// Bullet's step (asleep and flagged static, so its islands, contacts and loops pass them by;
// put back after), so no body's flight depends on one it never touches. Kinematic bodies move
// along their path in every pass. A group's n is 1 unless a hinge turns a body about an axis
// away from its centre of mass, where a velocity-level joint bleeds speed in proportion to the
// turn per substep: n keeps that turn under 0.03 rad; or unless a body's flow forces (the
// air's) have a source to ask again and a force point travels more than
// RigidBody::kFlowSubstepMetres through its medium in the step: those are worked out again for
// each substep (at most 16 in all). Stiff hinge springs, spring joints (implicit forces) and
// fixed joints (40 solver iterations) all hold at one substep.
class WorldCore {
public:
    static constexpr int kMaxSubsteps = 16;
    static constexpr float kMaxTurnPerSubstep = 0.03f;  // radians

    explicit WorldCore(Scene& scene);
    ~WorldCore();
    WorldCore(const WorldCore&) = delete;
    WorldCore& operator=(const WorldCore&) = delete;

    Scene& scene() const { return *scene_; }
    btDiscreteDynamicsWorld& dynamics();

    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Joint& joint);
    void Unregister(Joint& joint);
    void MarkStructureChanged() { structureDirty_ = true; }

    // Brings Bullet in line with the scene: new, changed and removed objects, nodes moved by
    // code, layers, gravity.
    void Flush();
    // The part of Flush that bodies need: structure, shapes, bodies (no joints).
    void FlushBodies();
    // The body's Bullet side, built now if needed; null when the body is not live.
    BodyCore* EnsureBuilt(RigidBody& body);
    // One fixed step of dt seconds, trigger entries included.
    void Step(float dt);
    // The most substeps any group took in the last step.
    int lastSubsteps() const { return lastSubsteps_; }
    // Newton-seconds of the body's contacts with static objects over every substep of the
    // last fixed step.
    float StaticContactImpulse(const btCollisionObject& body) const;

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    uint32_t CollisionMask(int layer) const { return masks_[layer & 31]; }
    static int GroupOf(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
    // Puts an object in the world on another layer, or gives it a new mask.
    static void SetFilter(btCollisionWorld& world, btCollisionObject& object, int layer,
                          uint32_t mask);

    // Bullet updates bounding boxes before it collides, so after a step they lag the bodies;
    // queries (rays, triggers) bring them up to date first.
    void UpdateAabbsIfStale();

private:
    void Reassign();
    // Bodies welded to each other share one Bullet body (see BodyCore): brings the assemblies
    // in line with the welds that hold now.
    void Regroup();
    void Dissolve(BodyCore& core);
    void SyncShapes();
    void SyncBodies();
    void AddBody(BodyCore& core);
    void RemoveBody(BodyCore& core);
    void DetachJointsOf(const RigidBody& body);
    void ReportTriggers();
    void GatherStaticContacts(int pass);
    // Groups the movers (see the class comment) and works out each one's substeps.
    void FormGroups(float dt);
    int MoverOf(const btCollisionObject* object) const;
    // The substeps of the groups that take n, the rest held.
    void StepPass(float dt, int n, bool split);
    // A kinematic body's pose i / n of the way through the step.
    static btTransform KinematicPose(const BodyCore& core, int i, int n);
    bool IsLive(const RigidBody& body) const;

    Scene* scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;

    std::vector<RigidBody*> bodies_;                        // registration order
    std::vector<RigidBody*> sceneOrder_;                    // live bodies, parents before children
    std::vector<Collider*> colliders_;                      // registration order
    std::vector<Collider*> triggers_;                       // live triggers
    std::vector<Joint*> joints_;                            // registration order
    std::vector<std::pair<RigidBody*, RigidBody*>> welds_;  // as last grouped
    std::vector<std::pair<RigidBody*, RigidBody*>> weldsNow_;  // scratch
    bool regroup_ = true;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // shapes replaced this flush
    TriggerTracker tracker_;
    std::unordered_map<const btCollisionObject*, float> staticImpulse_;  // this fixed step
    uint32_t masks_[32];
    Vec3 gravity_;
    uint64_t nextId_ = 1;
    bool structureDirty_ = true;
    bool aabbsStale_ = false;
    bool warnedBadVelocity_ = false;
    int lastSubsteps_ = 1;

    // This step's groups (scratch kept between steps to spare allocations).
    static constexpr float kGroupSlack = 0.5f;  // metres round a swept box
    struct Held {
        btRigidBody* body;
        int state;
        float deactivationTime;
        int flags;
    };
    std::vector<BodyCore*> movers_;  // hosts and bodies of their own, dynamic, in the world
    std::vector<int> root_;          // union-find over movers_
    std::vector<int> need_;          // substeps of each mover's group
    std::vector<int> jointNeed_;     // per joint: the substeps it wants
    std::vector<int> jointMover_;    // per joint: a mover it ties, or -1 (when split)
    std::vector<std::pair<btVector3, btVector3>> box_;
    std::vector<int> passes_;  // the distinct substep counts, fewest first
    std::vector<Held> held_;
    std::vector<BodyCore*> passBodies_;  // this pass's movers and every kinematic body
};

}  // namespace aloft
