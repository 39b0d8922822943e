#include "platform/physics/FixedJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/JointFrames.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"

namespace aloft {

struct FixedJoint::Impl {
    std::unique_ptr<btFixedConstraint> constraint;
    BodyCore* a = nullptr;
    BodyCore* b = nullptr;  // null: the world
    uint64_t frameA = 0, frameB = 0;
    btTransform relative;  // this node in the connected node's frame (the world's) when made

    btTransform FrameA() const { return JointFrames::InBody(*a, btTransform::getIdentity()); }
    btTransform FrameB() const { return b ? JointFrames::InBody(*b, relative) : relative; }
};

FixedJoint::FixedJoint() : impl_(std::make_unique<Impl>()) {}

// The base destructor cannot reach Detach any more: leave the world here.
FixedJoint::~FixedJoint() {
    if (world()) world()->Unregister(*this);
}

bool FixedJoint::Uses(const RigidBody& body) const {
    return impl_->constraint && JointFrames::Ties(impl_->a, impl_->b, body);
}

bool FixedJoint::Welds(RigidBody*& a, RigidBody*& b) const {
    if (!isActiveAndEnabled() || ConnectionLost()) return false;
    a = body();
    b = connectedBody.get();
    return a && b && a != b && !a->isKinematic() && !b->isKinematic();
}

void FixedJoint::Detach(WorldCore& world) {
    Impl& m = *impl_;
    if (m.constraint) world.dynamics().removeConstraint(m.constraint.get());
    m.constraint.reset();
    m.a = m.b = nullptr;
}

void FixedJoint::Sync(WorldCore& world) {
    BodyCore* b = nullptr;
    BodyCore* a = Ready(world, b);
    if (!a) {
        Detach(world);
        // Merged into one body: the weld holds by construction, and lets go as any weld would.
        RigidBody* own = body();
        RigidBody* other = connectedBody.get();
        if (own && other && own->core() && other->core() && own->core()->built() &&
            other->core()->built() && &own->core()->body() == &other->core()->body())
            RememberConnection();
        return;
    }
    Impl& m = *impl_;
    if (m.constraint && m.a == a && m.b == b) {
        if (m.frameA != a->frameVersion() || (b && m.frameB != b->frameVersion())) {
            m.constraint->setFrames(m.FrameA(), m.FrameB());
            m.frameA = a->frameVersion();
            m.frameB = b ? b->frameVersion() : 0;
        }
        return;
    }
    Detach(world);
    m.a = a;
    m.b = b;
    const btTransform nodeA = JointFrames::NodePose(a->owner().node());
    m.relative = b ? JointFrames::NodePose(b->owner().node()).inverse() * nodeA : nodeA;
    m.constraint = std::make_unique<btFixedConstraint>(
        a->body(), b ? b->body() : btTypedConstraint::getFixedBody(), m.FrameA(), m.FrameB());
    // With Bullet's 10 iterations a light part under load flexes by centimetres.
    m.constraint->setOverrideNumSolverIterations(std::clamp(solverIterations, 1, 200));
    for (int axis = 0; axis < 6; ++axis) m.constraint->setParam(BT_CONSTRAINT_STOP_ERP, kErp, axis);
    m.frameA = a->frameVersion();
    m.frameB = b ? b->frameVersion() : 0;
    world.dynamics().addConstraint(m.constraint.get(), b != nullptr);
    RememberConnection();
}

int FixedJoint::SubstepsNeeded(float dt) const {
    const Impl& m = *impl_;
    if (!m.constraint || !m.b) return 1;
    const btRigidBody& a = m.a->body();
    const btRigidBody& b = m.b->body();
    if (a.getCenterOfMassPosition().distance2(b.getCenterOfMassPosition()) < btScalar(1e-8))
        return 1;
    const btScalar spin =
        std::max(a.getAngularVelocity().length(), b.getAngularVelocity().length());
    const float turn = static_cast<float>(spin) * dt;
    if (!std::isfinite(turn)) return 1;
    return std::clamp(static_cast<int>(std::ceil(turn / WorldCore::kMaxTurnPerSubstep)), 1,
                      WorldCore::kMaxSubsteps);
}

void FixedJoint::Reflect(Reflection<FixedJoint>& r) {
    r.Inherit<Joint>();
    ALOFT_FIELD(r, solverIterations);
}

ALOFT_COMPONENT(FixedJoint)

}  // namespace aloft
