/*
 * Keeps one Bullet rigid body in step with a RigidBody's node, its colliders and the member bodies
 * joined to it. Bullet wants the centre of mass at the origin and a diagonal inertia, so the
 * Bullet body has a frame of its own and bodyFromNode_ ties it to the node. Measure finds each
 * body's centre and inertia, and Rebuild joins them into one compound shape and sets the frame.
 * PlaceAtNode then carries a pose from node to body, and WriteBack from body to node. Changes to
 * parts or members set dirty, and Rebuild clears it.
 */
#include "platform/physics/BodyCore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderCore.h"
#include "platform/physics/ContactMaterial.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// A body without colliders spins like a solid sphere of 0.5 m radius: 0.4 · 0.5² per kg.
constexpr float kDefaultInertiaPerKg = 0.1f;

// m · (|d|² E − d dᵀ): the parallel-axis term of a point mass at d.
btMatrix3x3 ParallelAxis(const btVector3& d, btScalar m) {
    // For 2 kg at d = (3, 0, 0), dd is 9 and the diagonal becomes (0, 18, 18): no extra inertia
    // about the axis the mass lies on.
    btScalar dd = d.dot(d);
    return btMatrix3x3(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                       -m * d.y() * d.x(), m * (dd - d.y() * d.y()), -m * d.y() * d.z(),
                       -m * d.z() * d.x(), -m * d.z() * d.y(), m * (dd - d.z() * d.z()));
}

btTransform NodePose(const SceneNode& n) {
    return ToBt(n.position(), n.rotation());
}

// Exact on purpose, with no tolerance: WriteBack and SetFrame skip their work only when nothing at
// all has changed.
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

// Gives the collider's pose in the body node's frame, without scale: positions are in world units
// along the node's axes. The collider may sit on the body's own node or on another one.
void BodyCore::PartPose(const SceneNode& bodyNode, const Collider& part, Vec3& position,
                        Quat& rotation) {
    // Only the centre is scaled here; the core's offset is added as it is.
    Vec3 local = Vec3::Scale(part.center, part.worldScale()) + part.core().offset;
    const SceneNode& n = part.node();
    // On the same node the two world poses would cancel out, so skipping them avoids rounding far
    // from the origin.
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

// Works out mass shares, centre of mass and inertia for this body alone, per kg, so that the mass
// can be applied later. It also stores com_ and each collider's placed pose.
BodyCore::Own BodyCore::Measure() {
    SceneNode& node = owner_->node();
    Own own;
    float totalVolume = 0.0f;
    for (Collider* c : parts) {
        ColliderCore& cc = c->core();
        // A collider without a shape adds neither volume nor a part.
        if (!cc.shape) continue;
        Vec3 p;
        Quat q;
        PartPose(node, *c, p, q);
        cc.placedPosition = p;
        cc.placedRotation = q;
        own.parts.push_back({ToBt(p, q), cc.shape.get(), std::max(cc.volume, 0.0f)});
        totalVolume += own.parts.back().share;
    }
    // Uniform density: each collider takes the share of the mass that its volume has.
    for (Own::Part& p : own.parts)
        p.share = totalVolume > 0.0f ? p.share / totalVolume
                                     : 1.0f / static_cast<float>(own.parts.size());

    own.com = btVector3(0, 0, 0);
    // A centre of mass that was set by hand replaces the computed one, and the inertia below is
    // then taken about it.
    if (owner_->centerOfMassSet()) {
        own.com = ToBt(owner_->assignedCenterOfMass());
    } else {
        for (const Own::Part& p : own.parts) own.com += p.pose.getOrigin() * p.share;
    }
    com_ = ToVec3(own.com);

    btMatrix3x3& tensor = own.inertiaPerKg;
    tensor = btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (own.parts.empty())
        tensor = btMatrix3x3(kDefaultInertiaPerKg, 0, 0, 0, kDefaultInertiaPerKg, 0, 0, 0,
                             kDefaultInertiaPerKg);
    for (const Own::Part& p : own.parts) {
        btVector3 local;
        // Bullet gives the moments about the shape's own axes. They are turned into the node's
        // axes (R · D · Rᵀ) and then moved from the part's origin to the centre of mass.
        p.shape->calculateLocalInertia(p.share, local);
        const btMatrix3x3& r = p.pose.getBasis();
        tensor = tensor + r.scaled(local) * r.transpose() +
                 ParallelAxis(p.pose.getOrigin() - own.com, p.share);
    }
    return own;
}

float BodyCore::assemblyMass() const {
    float m = owner_->mass();
    for (const BodyCore* b : members_) m += b->owner_->mass();
    return m;
}

// Measures the whole assembly, then replaces the compound shape, frame and mass properties of the
// Bullet body while keeping its motion. The Bullet body itself is created on the first call and
// reused afterwards.
void BodyCore::Rebuild(btDiscreteDynamicsWorld& world) {
    RigidBody& rb = *owner_;

    // This body and its members, each placed in this node's frame.
    struct Placed {
        BodyCore* core;
        Own own;
        btTransform inHost;
    };
    std::vector<Placed> bodies;
    bodies.push_back({this, Measure(), btTransform::getIdentity()});
    // A member's place is the one fixed by AddMember; its node's present pose is not read for it.
    for (BodyCore* m : members_) bodies.push_back({m, m->Measure(), m->hostFromNode_});

    const float total = assemblyMass();
    btVector3 com(0, 0, 0);
    // Weighted by mass: 3 kg centred at x = 0 and 1 kg at x = 4 balance at x = 1.
    for (const Placed& b : bodies)
        com +=
            b.inHost(b.own.com) * (b.core->owner_->mass() / std::max(total, RigidBody::kMinMass));
    // A lone body keeps its measured centre as it is, without the weighting.
    if (members_.empty()) com = bodies[0].own.com;

    // Inertia per kg of the whole about its centre of mass in this node frame, then its
    // principal axes.
    btMatrix3x3 tensor = bodies[0].own.inertiaPerKg;
    if (!members_.empty()) tensor = btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Placed& b : bodies) {
        // A lone body's tensor is already complete.
        if (members_.empty()) break;
        const btScalar share = b.core->owner_->mass() / total;
        const btMatrix3x3& r = b.inHost.getBasis();
        tensor = tensor + (r * b.own.inertiaPerKg * r.transpose()) * share +
                 ParallelAxis(b.inHost(b.own.com) - com, share);
    }
    btMatrix3x3 principal;
    // Leaves the principal moments on the tensor's diagonal, and in principal the rotation from
    // those axes to the node's.
    tensor.diagonalize(principal, btScalar(1e-6), 32);
    btVector3 moments(tensor[0][0], tensor[1][1], tensor[2][2]);
    // Flat or line-like shapes can leave a moment at zero: keep every axis turnable.
    btScalar largest = std::max({moments.x(), moments.y(), moments.z(), btScalar(1e-12)});
    // Moments of (1, 1, 0) become (1, 1, 0.0001).
    for (int i = 0; i < 3; ++i) moments[i] = std::max(moments[i], largest * btScalar(1e-4));
    inertiaPerKg_ = moments;

    btVector3 velocity, spin, oldCom(0, 0, 0);
    // Read before carry_ is cleared below. A carried velocity already belongs to this body's own
    // centre of mass, so it must not be shifted again further down.
    const bool keepMaterial = built_ && !carry_;
    if (carry_) {
        velocity = carryVelocity_;
        spin = carrySpin_;
        carry_ = false;
    } else if (built_) {
        velocity = body_->getLinearVelocity();
        spin = body_->getAngularVelocity();
        oldCom = body_->getCenterOfMassPosition();
    } else {
        velocity = ToBt(rb.velocity());
        spin = ToBt(rb.angularVelocity());
    }

    // The frame has to be set before the shapes are added, since they are placed through
    // nodeFromBody_. Its origin is the centre of mass and its axes are the principal ones.
    SetFrame(btTransform(principal, com));
    size_t partCount = 0;
    for (const Placed& b : bodies) partCount += b.own.parts.size();
    // Beyond 8 shapes Bullet gets a tree to search them by; fewer are simply tested one by one.
    auto compound = std::make_unique<btCompoundShape>(partCount > 8, static_cast<int>(partCount));
    childOwners_.clear();
    for (const Placed& b : bodies)
        for (const Own::Part& p : b.own.parts) {
            // Read from right to left: from part to its body's node, to the host's node, to the
            // Bullet body. childOwners_ grows in step, so a child's index also finds its owner.
            compound->addChildShape(nodeFromBody_ * b.inHost * p.pose, p.shape);
            childOwners_.push_back(b.core->owner_);
        }

    // Each member's drag acts on its own share; the members ride on this body's frame.
    shares_.clear();
    const btMatrix3x3 toBody = principal.transpose();
    for (const Placed& b : bodies) {
        const RigidBody& o = *b.core->owner_;
        const btMatrix3x3 r = toBody * b.inHost.getBasis();
        // Offset and inertia are stored in the Bullet body's axes, which is where Damp does its
        // sums.
        shares_.push_back({&o, toBody * (b.inHost(b.own.com) - com),
                           (r * b.own.inertiaPerKg * r.transpose()) * o.mass()});
        if (b.core == this) continue;
        // The host's Bullet body as seen from the member's node, so that the member's pose can be
        // found from the host's.
        b.core->SetFrame(b.inHost.inverse() * bodyFromNode_);
        b.core->built_ = true;
        b.core->dirty = false;
        b.core->appliedMass = o.mass();
    }

    // The old shape must live until the body has the new one and the cached contacts are gone.
    std::unique_ptr<btCompoundShape> old = std::move(compound_);
    compound_ = std::move(compound);
    if (!body_) {
        // The mass of 1 and the unit inertia last only until ApplyMassProperties below.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound_.get(),
                                                      btVector3(1, 1, 1));
        info.m_linearDamping = 0.0f;  // drag is ours, applied after the solver
        info.m_angularDamping = 0.0f;
        body_ = std::make_unique<btRigidBody>(info);
        body_->setUserPointer(&tag);
        // Keeps the Bullet world from giving the body its own gravity when it is added.
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        contact_material::Enable(*body_);
    } else {
        body_->setCollisionShape(compound_.get());
    }
    ApplyMassProperties();
    body_->setCenterOfMassTransform(TargetFromNode());
    // Bullet keeps a kinematic body's previous transform here and reads its velocity from the
    // difference: left at the origin, a body placed 300 m away would move at 15 km/s in its
    // first step, and drag its joints and contacts along.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    if (!rb.isKinematic()) {
        // If the centre of mass shifts within a spinning body, its velocity must change for the
        // material to move as before. With a spin of 2 rad/s about y and a shift of 0.5 m along x,
        // this adds -1 m/s along z.
        if (keepMaterial) velocity += spin.cross(body_->getCenterOfMassPosition() - oldCom);
        body_->setLinearVelocity(velocity);
        body_->setAngularVelocity(spin);
        body_->setInterpolationLinearVelocity(velocity);
        body_->setInterpolationAngularVelocity(spin);
    }
    // The world inertia depends on the orientation, which was set after ApplyMassProperties had
    // computed it.
    body_->updateInertiaTensor();
    UpdateCcd();
    if (inWorld) {
        // Cached contacts hold points in the old frame and child indices of the old shape.
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            body_->getBroadphaseHandle(), world.getDispatcher());
        world.updateSingleAabb(body_.get());
        // A sleeping body might no longer be at rest with its new shape.
        body_->activate(true);
    }
    old.reset();
    built_ = true;
    dirty = false;
    RememberNodePose();
    for (BodyCore* m : members_) m->RememberNodePose();
}

void BodyCore::AddMember(BodyCore& member) {
    member.host_ = this;
    // Makes SetFrame accept the host's frame in the next Rebuild without comparing it to an old
    // one.
    member.built_ = false;
    // The member is held in the pose it has relative to the host at this moment.
    member.hostFromNode_ = NodePose(owner_->node()).inverse() * NodePose(member.owner_->node());
    members_.push_back(&member);
    dirty = true;
}

void BodyCore::ReleaseMembers() {
    for (BodyCore* m : members_) {
        const btVector3 spin = built_ ? body_->getAngularVelocity() : btVector3(0, 0, 0);
        // The velocity of the member's centre as a point of the turning assembly. At 10 m/s along
        // x with 1 rad/s about y, a member 2 m further along z leaves at 12 m/s.
        const btVector3 v =
            built_ ? body_->getLinearVelocity() +
                         spin.cross(m->OwnCenterOfMassWorld() - body_->getCenterOfMassPosition())
                   : btVector3(0, 0, 0);
        m->host_ = nullptr;
        // A member that had a Bullet body before it joined goes back to using it.
        m->built_ = m->body_ != nullptr;
        m->dirty = true;
        if (built_) m->CarryVelocity(v, spin);
    }
    members_.clear();
    shares_.clear();
    dirty = true;
}

// Holds a velocity for the next Rebuild, which uses it once in place of the Bullet body's or the
// RigidBody's.
void BodyCore::CarryVelocity(const btVector3& velocity, const btVector3& spin) {
    carry_ = true;
    carryVelocity_ = velocity;
    carrySpin_ = spin;
}

RigidBody* BodyCore::ChildOwner(int index) const {
    return index >= 0 && static_cast<size_t>(index) < childOwners_.size()
               ? childOwners_[static_cast<size_t>(index)]
               : nullptr;
}

// This body's own centre from its last Measure, even while it is part of an assembly.
btVector3 BodyCore::OwnCenterOfMassWorld() const {
    const SceneNode& node = owner_->node();
    return ToBt(node.position() + node.rotation() * com_);
}

void BodyCore::Damp(btVector3& v, btVector3& w, btScalar h) const {
    const RigidBody& rb = *owner_;
    if (members_.empty()) {
        // Dividing by 1 + d·h keeps the direction however large the drag is: a drag of 2 over 0.5
        // s halves the speed, where multiplying by 1 - d·h would stop it dead.
        v *= btScalar(1) / (btScalar(1) + rb.drag() * h);
        w *= btScalar(1) / (btScalar(1) + rb.angularDrag() * h);
        return;
    }
    // Each share loses the fraction d·h / (1 + d·h) of its own momentum and spin, as it would
    // alone; the assembly takes the sum of those impulses.
    const btMatrix3x3& basis = body_->getWorldTransform().getBasis();
    const btVector3 wl = basis.transpose() * w, vl = basis.transpose() * v;
    btVector3 impulse(0, 0, 0), angular(0, 0, 0);
    for (const Share& s : shares_) {
        const btScalar d = s.body->drag(), a = s.body->angularDrag();
        if (d > 0) {
            // Uses the velocity at the share's own centre, so drag away from the assembly's centre
            // also turns it.
            const btVector3 dp =
                -(vl + wl.cross(s.offset)) * (s.body->mass() * d * h / (btScalar(1) + d * h));
            impulse += dp;
            angular += s.offset.cross(dp);
        }
        if (a > 0) angular -= (s.inertia * wl) * (a * h / (btScalar(1) + a * h));
    }
    // A kinematic body has zero inverse mass and inertia, so its velocities stay unchanged here.
    v += basis * (impulse * body_->getInvMass());
    w += basis * (angular * body_->getInvInertiaDiagLocal());
}

void BodyCore::RemovePart(const Collider& part, btDiscreteDynamicsWorld& world) {
    std::erase(parts, &part);
    dirty = true;
    // A member's shapes sit in its host's compound.
    BodyCore& holder = host_ ? *host_ : *this;
    holder.dirty = true;
    if (!holder.compound_ || !part.core().shape) return;
    // Taken out at once and not at the next Rebuild, because the compound holds only a bare
    // pointer to a shape it does not own.
    holder.compound_->removeChildShape(part.core().shape.get());
    if (holder.inWorld)
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            holder.body_->getBroadphaseHandle(), world.getDispatcher());
}

void BodyCore::ApplyMassProperties() {
    const RigidBody& rb = *owner_;
    int flags = body_->getCollisionFlags();
    if (rb.isKinematic()) {
        body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // To Bullet, zero mass means that no force or contact can move the body.
        body_->setMassProps(0.0f, btVector3(0, 0, 0));
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const float m = assemblyMass();
        // The stored moments are per kg, so a lone body can change its mass without being measured
        // again.
        body_->setMassProps(m, inertiaPerKg_ * m);
        // Only a body that was kinematic until now needs this; one that sleeps normally is left
        // asleep.
        if (body_->getActivationState() == DISABLE_DEACTIVATION)
            body_->forceActivationState(ACTIVE_TAG);
    }
    body_->updateInertiaTensor();
    // This body's own mass, not that of the assembly.
    appliedMass = rb.mass();
    appliedKinematic = rb.isKinematic();
}

void BodyCore::PlaceAtNode() {
    body().setCenterOfMassTransform(TargetFromNode());
    // A sleeping body would otherwise hang where it was put.
    body().activate(true);
    RememberNodePose();
}

// True when something other than WriteBack or PlaceAtNode has changed the node since its pose was
// last remembered.
bool BodyCore::NodeMoved() const {
    const SceneNode& node = owner_->node();
    return node.position() != lastPosition_ || !(node.rotation() == lastRotation_);
}

btTransform BodyCore::TargetFromNode() const {
    const SceneNode& node = owner_->node();
    return ToBt(node.position(), node.rotation()) * bodyFromNode_;
}

// Returns false only when the body's pose was not finite and had to be put back.
bool BodyCore::WriteBack() {
    // Sleeping bodies do not move: most steps leave most nodes alone.
    if (SameTransform(body().getWorldTransform(), written_)) return true;
    btTransform t = NodeTransform();
    if (!IsFinite(t)) {
        // Keep the last good pose: nothing that is not a number may reach a node.
        body().setLinearVelocity(btVector3(0, 0, 0));
        body().setAngularVelocity(btVector3(0, 0, 0));
        body().setCenterOfMassTransform(ToBt(lastPosition_, lastRotation_) * bodyFromNode_);
        return false;
    }
    owner_->node().SetPositionAndRotation(ToVec3(t.getOrigin()), ToQuat(t.getRotation()));
    // Reads the pose back from the node, so rounding in the conversion doesn't look like a move to
    // NodeMoved.
    RememberNodePose();
    return true;
}

void BodyCore::RememberNodePose() {
    const SceneNode& node = owner_->node();
    lastPosition_ = node.position();
    lastRotation_ = node.rotation();
    written_ = body().getWorldTransform();
}

// Takes the Bullet body's pose in the node's frame. The version rises only when the frame really
// changes, or when the body is not yet built.
void BodyCore::SetFrame(const btTransform& bodyFromNode) {
    if (built_ && SameTransform(bodyFromNode, bodyFromNode_)) return;
    bodyFromNode_ = bodyFromNode;
    nodeFromBody_ = bodyFromNode.inverse();
    ++frameVersion_;
}

void BodyCore::UpdateCcd() {
    // Fast bodies sweep a sphere inside them so that they do not tunnel through thin ground.
    if (compound_->getNumChildShapes() == 0) {
        // A threshold of 0 turns the sweep off; without shapes there is nothing to size a sphere
        // by.
        body_->setCcdMotionThreshold(0.0f);
        return;
    }
    btVector3 lo, hi;
    compound_->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // Half the thinnest side of the bounds. Half sizes of 2, 0.5 and 4 m sweep a sphere of 0.25 m
    // once a step covers more than 0.5 m. The lower limit keeps a flat shape from switching the
    // sweep off.
    btScalar smallest = std::max(std::min({half.x(), half.y(), half.z()}), btScalar(1e-3));
    body_->setCcdMotionThreshold(smallest);
    body_->setCcdSweptSphereRadius(smallest * 0.5f);
}

}  // namespace aloft
