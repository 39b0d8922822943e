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
class BodyCore {
public:
    BodyCore(RigidBody& owner, uint64_t id);
    ~BodyCore();
    BodyCore(const BodyCore&) = delete;
    BodyCore& operator=(const BodyCore&) = delete;

    btRigidBody& body() { return *body_; }
    const btRigidBody& body() const { return *body_; }
    RigidBody& owner() const { return *owner_; }
    const btTransform& bodyFromNode() const { return bodyFromNode_; }
    // Grows whenever bodyFromNode changes, so joints can re-seat their frames.
    uint64_t frameVersion() const { return frameVersion_; }
    Vec3 centerOfMass() const { return com_; }  // node frame, metres

    // Shape, mass and inertia from `parts` (their shapes already built), with the pose
    // taken from the node. The material keeps its velocity: a moved centre of mass takes the
    // velocity of its new point.
    void Rebuild(btDiscreteDynamicsWorld& world);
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
    btTransform NodeTransform() const { return body_->getWorldTransform() * nodeFromBody_; }
    // Where the node should put the body now (kinematic targets).
    btTransform TargetFromNode() const;
    bool built() const { return built_; }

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
    // Kinematic motion of the current step, spread over its substeps.
    btTransform kinematicFrom, kinematicTo;

private:
    void RememberNodePose();
    void SetFrame(const btTransform& bodyFromNode);
    void UpdateCcd();

    RigidBody* owner_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    btTransform bodyFromNode_ = btTransform::getIdentity();
    btTransform nodeFromBody_ = btTransform::getIdentity();
    btVector3 inertiaPerKg_{0.1f, 0.1f, 0.1f};  // principal, m²
    Vec3 com_;
    uint64_t frameVersion_ = 0;
    bool built_ = false;
    Vec3 lastPosition_;
    Quat lastRotation_;
    btTransform written_ = btTransform::getIdentity();  // body transform at the last write
};

}  // namespace aloft
