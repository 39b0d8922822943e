#include "platform/physics/BodyCore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderCore.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// A body without colliders spins like a solid sphere of 0.5 m radius: 0.4 · 0.5² per kg.
constexpr float kDefaultInertiaPerKg = 0.1f;

struct Part {
    btTransform pose;  // in the node frame
    btCollisionShape* shape;
    float share;  // of the mass
};

// m · (|d|² E − d dᵀ): the parallel-axis term of a point mass at d.
btMatrix3x3 ParallelAxis(const btVector3& d, btScalar m) {
    btScalar dd = d.dot(d);
    return btMatrix3x3(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                       -m * d.y() * d.x(), m * (dd - d.y() * d.y()), -m * d.y() * d.z(),
                       -m * d.z() * d.x(), -m * d.z() * d.y(), m * (dd - d.z() * d.z()));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

}  // namespace

BodyCore::BodyCore(RigidBody& owner, uint64_t id) : owner_(&owner) {
    tag.kind = CollisionTag::Kind::Body;
    tag.node = &owner.node();
    tag.body = &owner;
    tag.id = id;
}

BodyCore::~BodyCore() = default;

void BodyCore::PartPose(const SceneNode& bodyNode, const Collider& part, Vec3& position,
                        Quat& rotation) {
    Vec3 local = Vec3::Scale(part.center, part.worldScale()) + part.core().offset;
    const SceneNode& n = part.node();
    if (&n == &bodyNode) {
        position = local;
        rotation = Quat::Identity();
        return;
    }
    Quat toBody = Quat::Inverse(bodyNode.rotation());
    Quat partRotation = n.rotation();
    position = toBody * (n.position() + partRotation * local - bodyNode.position());
    rotation = (toBody * partRotation).Normalized();
}

void BodyCore::Rebuild(btDiscreteDynamicsWorld& world) {
    RigidBody& rb = *owner_;
    SceneNode& node = rb.node();

    std::vector<Part> list;
    float totalVolume = 0.0f;
    for (Collider* c : parts) {
        ColliderCore& cc = c->core();
        if (!cc.shape) continue;
        Vec3 p;
        Quat q;
        PartPose(node, *c, p, q);
        cc.placedPosition = p;
        cc.placedRotation = q;
        list.push_back({ToBt(p, q), cc.shape.get(), std::max(cc.volume, 0.0f)});
        totalVolume += list.back().share;
    }
    // Uniform density: each collider takes the share of the mass that its volume has.
    for (Part& p : list)
        p.share =
            totalVolume > 0.0f ? p.share / totalVolume : 1.0f / static_cast<float>(list.size());

    btVector3 com(0, 0, 0);
    if (rb.centerOfMassSet()) {
        com = ToBt(rb.assignedCenterOfMass());
    } else {
        for (const Part& p : list) com += p.pose.getOrigin() * p.share;
    }
    com_ = ToVec3(com);

    // Inertia per kg about the centre of mass in the node frame, then its principal axes.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (list.empty()) {
        tensor = btMatrix3x3(kDefaultInertiaPerKg, 0, 0, 0, kDefaultInertiaPerKg, 0, 0, 0,
                             kDefaultInertiaPerKg);
    }
    for (const Part& p : list) {
        btVector3 local;
        p.shape->calculateLocalInertia(p.share, local);
        const btMatrix3x3& r = p.pose.getBasis();
        tensor = tensor + r.scaled(local) * r.transpose() +
                 ParallelAxis(p.pose.getOrigin() - com, p.share);
    }
    btMatrix3x3 principal;
    tensor.diagonalize(principal, btScalar(1e-6), 32);
    btVector3 moments(tensor[0][0], tensor[1][1], tensor[2][2]);
    // Flat or line-like shapes can leave a moment at zero: keep every axis turnable.
    btScalar largest = std::max({moments.x(), moments.y(), moments.z(), btScalar(1e-12)});
    for (int i = 0; i < 3; ++i) moments[i] = std::max(moments[i], largest * btScalar(1e-4));
    inertiaPerKg_ = moments;

    btVector3 velocity, spin, oldCom(0, 0, 0);
    if (built_) {
        velocity = body_->getLinearVelocity();
        spin = body_->getAngularVelocity();
        oldCom = body_->getCenterOfMassPosition();
    } else {
        velocity = ToBt(rb.velocity());
        spin = ToBt(rb.angularVelocity());
    }

    SetFrame(btTransform(principal, com));
    auto compound =
        std::make_unique<btCompoundShape>(list.size() > 8, static_cast<int>(list.size()));
    for (const Part& p : list) compound->addChildShape(nodeFromBody_ * p.pose, p.shape);

    std::unique_ptr<btCompoundShape> old = std::move(compound_);
    compound_ = std::move(compound);
    if (!body_) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound_.get(),
                                                      btVector3(1, 1, 1));
        info.m_linearDamping = 0.0f;  // drag is ours, applied after the solver
        info.m_angularDamping = 0.0f;
        body_ = std::make_unique<btRigidBody>(info);
        body_->setUserPointer(&tag);
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    } else {
        body_->setCollisionShape(compound_.get());
    }
    ApplyMassProperties();
    body_->setCenterOfMassTransform(TargetFromNode());
    if (!rb.isKinematic()) {
        if (built_) velocity += spin.cross(body_->getCenterOfMassPosition() - oldCom);
        body_->setLinearVelocity(velocity);
        body_->setAngularVelocity(spin);
        body_->setInterpolationLinearVelocity(velocity);
        body_->setInterpolationAngularVelocity(spin);
    }
    body_->updateInertiaTensor();
    UpdateCcd();
    if (inWorld) {
        // Cached contacts hold points in the old frame and child indices of the old shape.
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            body_->getBroadphaseHandle(), world.getDispatcher());
        world.updateSingleAabb(body_.get());
        body_->activate(true);
    }
    old.reset();
    built_ = true;
    dirty = false;
    RememberNodePose();
}

void BodyCore::RemovePart(const Collider& part, btDiscreteDynamicsWorld& world) {
    std::erase(parts, &part);
    dirty = true;
    if (!compound_ || !part.core().shape) return;
    compound_->removeChildShape(part.core().shape.get());
    if (inWorld)
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            body_->getBroadphaseHandle(), world.getDispatcher());
}

void BodyCore::ApplyMassProperties() {
    const RigidBody& rb = *owner_;
    int flags = body_->getCollisionFlags();
    if (rb.isKinematic()) {
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(0.0f, btVector3(0, 0, 0));
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(rb.mass(), inertiaPerKg_ * rb.mass());
        if (body_->getActivationState() == DISABLE_DEACTIVATION)
            body_->forceActivationState(ACTIVE_TAG);
    }
    body_->updateInertiaTensor();
    appliedMass = rb.mass();
    appliedKinematic = rb.isKinematic();
}

void BodyCore::PlaceAtNode() {
    body_->setCenterOfMassTransform(TargetFromNode());
    body_->activate(true);
    RememberNodePose();
}

bool BodyCore::NodeMoved() const {
    const SceneNode& node = owner_->node();
    return node.position() != lastPosition_ || !(node.rotation() == lastRotation_);
}

btTransform BodyCore::TargetFromNode() const {
    const SceneNode& node = owner_->node();
    return ToBt(node.position(), node.rotation()) * bodyFromNode_;
}

bool BodyCore::WriteBack() {
    // Sleeping bodies do not move: most steps leave most nodes alone.
    if (SameTransform(body_->getWorldTransform(), written_)) return true;
    btTransform t = NodeTransform();
    if (!IsFinite(t)) {
        // Keep the last good pose: nothing that is not a number may reach a node.
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->setCenterOfMassTransform(ToBt(lastPosition_, lastRotation_) * bodyFromNode_);
        return false;
    }
    owner_->node().SetPositionAndRotation(ToVec3(t.getOrigin()), ToQuat(t.getRotation()));
    RememberNodePose();
    return true;
}

void BodyCore::RememberNodePose() {
    const SceneNode& node = owner_->node();
    lastPosition_ = node.position();
    lastRotation_ = node.rotation();
    written_ = body_->getWorldTransform();
}

void BodyCore::SetFrame(const btTransform& bodyFromNode) {
    if (built_ && SameTransform(bodyFromNode, bodyFromNode_)) return;
    bodyFromNode_ = bodyFromNode;
    nodeFromBody_ = bodyFromNode.inverse();
    ++frameVersion_;
}

void BodyCore::UpdateCcd() {
    // Fast bodies sweep a sphere inside them so that they do not tunnel through thin ground.
    if (compound_->getNumChildShapes() == 0) {
        body_->setCcdMotionThreshold(0.0f);
        return;
    }
    btVector3 lo, hi;
    compound_->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    btScalar smallest = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(1e-3));
    body_->setCcdMotionThreshold(smallest);
    body_->setCcdSweptSphereRadius(smallest * 0.5f);
}

}  // namespace aloft
