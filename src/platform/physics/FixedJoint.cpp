/*
 * Holds a body to another body, or to the world, in the relative pose their nodes had when the
 * joint was made. Make stores that pose and builds the constraint from it; Reseat works out the
 * frames again from the stored pose, so drift since then is not taken over. Welds tells whether
 * the pair could share one Bullet body, and SubstepsNeeded asks for finer steps when the pair
 * spins fast.
 */
#include "platform/physics/FixedJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/JointFrames.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"

namespace aloft {

struct FixedJoint::Impl {
    btTransform relative;  // this node in the connected node's frame (the world's) when made
};

namespace {

btTransform FrameA(const JointCore& m) {
    return JointFrames::InBody(*m.a, btTransform::getIdentity());
}
// Without a second body the constraint's other side is the fixed body at the world origin, so the
// world pose serves as the frame unchanged.
btTransform FrameB(const JointCore& m, const btTransform& relative) {
    return m.b ? JointFrames::InBody(*m.b, relative) : relative;
}

}  // namespace

FixedJoint::FixedJoint() : impl_(std::make_unique<Impl>()) {}

FixedJoint::~FixedJoint() = default;

bool FixedJoint::Welds(RigidBody*& a, RigidBody*& b) const {
    if (!isActiveAndEnabled() || ConnectionLost()) return false;
    // Both outputs are written before the test and may be null when the result is false.
    a = body();
    b = connectedBody.get();
    return a && b && a != b && !a->isKinematic() && !b->isKinematic();
}

void FixedJoint::Make(WorldCore&) {
    JointCore& m = made();
    const btTransform nodeA = JointFrames::NodePose(m.a->owner().node());
    // With b at x = 2 and this node at x = 5, both unrotated, relative is x = 3.
    impl_->relative = m.b ? JointFrames::NodePose(m.b->owner().node()).inverse() * nodeA : nodeA;
    auto c = std::make_unique<btFixedConstraint>(
        m.a->body(), m.b ? m.b->body() : btTypedConstraint::getFixedBody(), FrameA(m),
        FrameB(m, impl_->relative));
    // With Bullet's 10 iterations a light part under load flexes by centimetres.
    c->setOverrideNumSolverIterations(std::clamp(solverIterations, 1, 200));
    for (int axis = 0; axis < 6; ++axis) c->setParam(BT_CONSTRAINT_STOP_ERP, kErp, axis);
    m.constraint = std::move(c);
}

void FixedJoint::Reseat() {
    const JointCore& m = made();
    static_cast<btFixedConstraint&>(*m.constraint).setFrames(FrameA(m), FrameB(m, impl_->relative));
}

int FixedJoint::SubstepsNeeded(float dt) const {
    const JointCore& m = made();
    if (!m.constraint || !m.b) return 1;
    const btRigidBody& a = m.a->body();
    const btRigidBody& b = m.b->body();
    // The distance is squared, so 1e-8 means 0.1 mm. Centres that close do not swing around each
    // other, and two parts of one shared body have the same centre.
    if (a.getCenterOfMassPosition().distance2(b.getCenterOfMassPosition()) < btScalar(1e-8))
        return 1;
    const btScalar spin =
        std::max(a.getAngularVelocity().length(), b.getAngularVelocity().length());
    const float turn = static_cast<float>(spin) * dt;
    // Converting a NaN or infinity to int below would be undefined.
    if (!std::isfinite(turn)) return 1;
    // If the limit were 0.1 rad, 18 rad/s over 0.02 s would turn 0.36 rad and ask for 4 substeps.
    return std::clamp(static_cast<int>(std::ceil(turn / WorldCore::kMaxTurnPerSubstep)), 1,
                      WorldCore::kMaxSubsteps);
}

void FixedJoint::Reflect(Reflection<FixedJoint>& r) {
    r.Inherit<Joint>();
    ALOFT_FIELD(r, solverIterations);
}

ALOFT_COMPONENT(FixedJoint)

}  // namespace aloft
