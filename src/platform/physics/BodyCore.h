#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/CollisionTag.h"

namespace aloft {

class Collider;
class RigidBody;
class SceneNode;

// The Bullet side of a RigidBody. Bullet's body frame sits at the centre of mass on the
// principal axes of inertia; bodyFromNode is that frame seen from the node, so
//   body world transform = node world pose * bodyFromNode.
// The colliders sit in a compound shape at bodyFromNode⁻¹ * (their pose in the node frame).
//
// Welded assemblies: bodies welded to each other by FixedJoints (an airframe of parts) share
// one Bullet body, owned by the host (the first of them in scene order). The host's shape holds
// every member's colliders, its mass, centre of mass and inertia are the members' combined, and
// a member's bodyFromNode maps its node onto the shared body, so the body pose, node write-back
// and joint frames read the same as for a body of its own. The parts cannot flex against each
// other, and the solver has no weld to iterate.
class BodyCore {
public:
    BodyCore(RigidBody& owner, uint64_t id);
    ~BodyCore();
    BodyCore(const BodyCore&) = delete;
    BodyCore& operator=(const BodyCore&) = delete;

    // The Bullet body that moves this one: its own, or the host's when welded into one.
    btRigidBody& body() { return host_ ? *host_->body_ : *body_; }
    const btRigidBody& body() const { return host_ ? *host_->body_ : *body_; }
    BodyCore* host() const { return host_; }
    const std::vector<BodyCore*>& members() const { return members_; }  // host only
    bool welded() const { return host_ || !members_.empty(); }
    // In Bullet's world through its own body or its host's.
    bool simulated() const { return host_ ? host_->inWorld : inWorld; }
    // Mass of the Bullet body: this body's, or the whole assembly's for a host.
    float assemblyMass() const;
    RigidBody& owner() const { return *owner_; }
    const btTransform& bodyFromNode() const { return bodyFromNode_; }
    // Grows whenever bodyFromNode changes, so joints can re-seat their frames.
    uint64_t frameVersion() const { return frameVersion_; }
    Vec3 centerOfMass() const { return com_; }  // node frame, metres (this body's own)

    // Shape, mass and inertia from `parts` (their shapes already built) and, for a host, its
    // members', with the pose taken from the node. The material keeps its velocity: a moved
    // centre of mass takes the velocity of its new point.
    void Rebuild(btDiscreteDynamicsWorld& world);
    // Welding: `member` joins this host at its present pose relative to the host's node.
    // Both rebuild at the next flush; the host starts with `velocity` at the new centre of mass.
    void AddMember(BodyCore& member);
    // Every member leaves (each keeps the velocity of its own point); the host rebuilds alone.
    void ReleaseMembers();
    // The next Rebuild starts from these velocities instead of the body's.
    void CarryVelocity(const btVector3& velocity, const btVector3& spin);
    // Linear and angular drag over h seconds on v and ω of the Bullet body (a host: each
    // member's drag on its own share of the mass and inertia).
    void Damp(btVector3& v, btVector3& w, btScalar h) const;
    // The world centre of mass of this body's own mass (a member's, not the assembly's).
    btVector3 OwnCenterOfMassWorld() const;
    // The body whose collider is child `index` of the shape (this one or a member), or null.
    RigidBody* ChildOwner(int index) const;
    // Takes a collider's shape out of the compound at once (the collider is going away).
    void RemovePart(const Collider& part, btDiscreteDynamicsWorld& world);
    // Mass, inertia and kinematic state from the owner's fields (after a change).
    void ApplyMassProperties();
    // Puts the body where its node is (a node moved by code); velocity kept.
    void PlaceAtNode();
    // The node's world pose differs from the one written (or read) last.
    bool NodeMoved() const;
    // Writes the body pose to its node when it moved since the last write; false (and the body
    // put back) when it went bad.
    bool WriteBack();
    btTransform NodeTransform() const { return body().getWorldTransform() * nodeFromBody_; }
    // Where the node should put the body now (kinematic targets).
    btTransform TargetFromNode() const;
    bool built() const { return host_ ? host_->built_ && built_ : built_; }

    // Pose of a collider's shape in the frame of a body's node (metres, no scale).
    static void PartPose(const SceneNode& bodyNode, const Collider& part, Vec3& position,
                         Quat& rotation);

    std::vector<Collider*> parts;  // colliders the shape was built from
    bool inWorld = false;
    bool dirty = true;                  // rebuild at the next flush
    bool live = false;                  // active, enabled and the first body on its node
    const SceneNode* parent = nullptr;  // the node's parent when ordered: a change reorders
    int layer = -1;                     // as last given to the broadphase
    CollisionTag tag;
    // What the Bullet body was last given.
    float appliedMass = -1.0f;
    bool appliedKinematic = false;
    Vec3 appliedGravity{0.0f, 1e30f, 0.0f};
    // This step's group (index of its first mover in WorldCore's list), -1 when not a mover.
    int group = -1;
    // Kinematic motion of the current step, spread over its substeps.
    btTransform kinematicFrom, kinematicTo;

private:
    // Mass distribution of this body alone, in its node frame.
    struct Own {
        struct Part {
            btTransform pose;  // in the node frame
            btCollisionShape* shape;
            float share;  // of the mass
        };
        std::vector<Part> parts;
        btVector3 com;
        btMatrix3x3 inertiaPerKg;  // about com, node axes, m²
    };
    // Each member's own share of a host's drag, in the host's body frame.
    struct Share {
        const RigidBody* body;  // its drag is read live
        btVector3 offset;       // own centre of mass from the assembly's
        btMatrix3x3 inertia;    // about its own centre of mass, kg·m²
    };
    Own Measure();
    void RememberNodePose();
    void SetFrame(const btTransform& bodyFromNode);
    void UpdateCcd();

    RigidBody* owner_;
    BodyCore* host_ = nullptr;
    std::vector<BodyCore*> members_;
    btTransform hostFromNode_ = btTransform::getIdentity();  // member: node in the host's node
    std::vector<Share> shares_;                              // host: itself and its members
    std::vector<RigidBody*> childOwners_;  // the body of each child shape, in order
    bool carry_ = false;
    btVector3 carryVelocity_, carrySpin_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    btTransform bodyFromNode_ = btTransform::getIdentity();
    btTransform nodeFromBody_ = btTransform::getIdentity();
    btVector3 inertiaPerKg_{0.1f, 0.1f, 0.1f};  // principal, m², per kg of assemblyMass
    Vec3 com_;
    uint64_t frameVersion_ = 0;
    bool built_ = false;
    Vec3 lastPosition_;
    Quat lastRotation_;
    btTransform written_ = btTransform::getIdentity();  // body transform at the last write
};

}  // namespace aloft
