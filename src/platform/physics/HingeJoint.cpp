#include "platform/physics/HingeJoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Angles.h"
#include "platform/core/Log.h"
#include "platform/physics/JointFrames.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"

namespace aloft {

namespace {

// Above this constraint-force mixing the implicit spring goes unstable (a soft spring on a
// heavy body); an explicit torque is stable there instead.
constexpr float kMaxSpringCfm = 1.0f;

// Our hinge angle and Bullet's agree in sign: this body is Bullet's body A, and Bullet reads
// A turning the positive (Quat::AngleAxis) way about the axis relative to B as positive.
// Every angle, speed and motor target passes through these two, and nowhere else.
float ToBulletRadians(float degrees) {
    return degrees * kRadPerDeg;
}
float FromBulletRadians(float radians) {
    return radians * kDegPerRad;
}

float Clean(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

struct HingeJoint::Impl {
    explicit Impl(const JointCore& c) : made(&c) {}
    const JointCore* made;
    Vec3 anchor, axis, connectedAnchor;
    bool autoAnchor = true;
    btQuaternion restRotation;  // this node relative to the connected node when made
    float lastTarget = 0.0f;    // spring target last given, degrees
    bool warned = false;

    btHingeConstraint* constraint() const {
        return static_cast<btHingeConstraint*>(made->constraint.get());
    }
    btTransform FrameA() const {
        return JointFrames::InBody(*made->a,
                                   btTransform(JointFrames::AxisRotation(axis), ToBt(anchor)));
    }
    btTransform FrameB() const {
        btTransform inNode(restRotation * JointFrames::AxisRotation(axis), ToBt(connectedAnchor));
        return made->b ? JointFrames::InBody(*made->b, inNode) : inNode;
    }
    btVector3 WorldAxis() const {
        return constraint()->getRigidBodyA().getWorldTransform().getBasis() *
               constraint()->getAFrame().getBasis().getColumn(2);
    }
    // Relative spin about the axis, rad/s, positive as the angle grows.
    btScalar RelativeSpin() const {
        return (constraint()->getRigidBodyA().getAngularVelocity() -
                constraint()->getRigidBodyB().getAngularVelocity())
            .dot(WorldAxis());
    }
};

HingeJoint::HingeJoint() : impl_(std::make_unique<Impl>(made())) {}

HingeJoint::~HingeJoint() = default;

bool HingeJoint::Changed() const {
    const Impl& m = *impl_;
    return m.anchor != anchor || m.axis != JointFrames::UnitAxis(axis) ||
           m.autoAnchor != autoConfigureConnectedAnchor ||
           (!autoConfigureConnectedAnchor && m.connectedAnchor != connectedAnchor);
}

void HingeJoint::Reseat() {
    impl_->constraint()->setFrames(impl_->FrameA(), impl_->FrameB());
}

void HingeJoint::Make(WorldCore&) {
    Impl& m = *impl_;
    const BodyCore* a = made().a;
    const BodyCore* b = made().b;
    m.anchor = anchor.IsFinite() ? anchor : Vec3{};
    m.axis = JointFrames::UnitAxis(axis);
    m.autoAnchor = autoConfigureConnectedAnchor;
    const btTransform nodeA = JointFrames::NodePose(a->owner().node());
    const btTransform nodeB =
        b ? JointFrames::NodePose(b->owner().node()) : btTransform::getIdentity();
    if (autoConfigureConnectedAnchor || !connectedAnchor.IsFinite())
        connectedAnchor = ToVec3(nodeB.invXform(nodeA(ToBt(m.anchor))));
    m.connectedAnchor = connectedAnchor;
    m.restRotation = nodeB.getRotation().inverse() * nodeA.getRotation();
    made().constraint = std::make_unique<btHingeConstraint>(
        made().a->body(), b ? made().b->body() : btTypedConstraint::getFixedBody(), m.FrameA(),
        m.FrameB(), false);
}

void HingeJoint::OnMade() {
    AfterStep();
}

int HingeJoint::SubstepsNeeded(float dt) const {
    const Impl& m = *impl_;
    if (!m.constraint()) return 1;
    // Only a body turning about an axis away from its centre of mass loses speed.
    const btRigidBody& bodyA = m.constraint()->getRigidBodyA();
    const btRigidBody& bodyB = m.constraint()->getRigidBodyB();
    btVector3 pivot = bodyA.getWorldTransform() * m.constraint()->getAFrame().getOrigin();
    btVector3 axisW = m.WorldAxis();
    btScalar lever = (bodyA.getCenterOfMassPosition() - pivot).cross(axisW).length();
    if (made().b)
        lever = std::max(lever, (bodyB.getCenterOfMassPosition() - pivot).cross(axisW).length());
    if (lever < btScalar(1e-4)) return 1;
    float turn = std::fabs(static_cast<float>(m.RelativeSpin())) * dt;
    if (!std::isfinite(turn)) return 1;
    return std::clamp(
        static_cast<int>(std::ceil(turn / WorldCore::kMaxTurnPerSubstep)), 1,
        maxSubsteps > 0 ? std::min(maxSubsteps, WorldCore::kMaxSubsteps) : WorldCore::kMaxSubsteps);
}

void HingeJoint::BeforeSubstep(float h) {
    Impl& m = *impl_;
    if (!m.constraint()) return;
    btHingeConstraint& c = *m.constraint();
    btRigidBody& bodyA = c.getRigidBodyA();
    btRigidBody& bodyB = c.getRigidBodyB();
    const Spring s{Clean(spring.spring), Clean(spring.damper), Clean(spring.targetPosition)};
    const Motor mo{Clean(motor.targetVelocity), Clean(motor.force), motor.freeSpin};
    if (!m.warned && (s.spring != spring.spring || s.damper != spring.damper ||
                      s.targetPosition != spring.targetPosition ||
                      mo.targetVelocity != motor.targetVelocity || mo.force != motor.force)) {
        Log::Warning(Str() << "HingeJoint on '" << node().Path()
                           << "': spring or motor values that are not numbers count as 0");
        m.warned = true;
    }
    float lo = std::clamp(Clean(limits.min), -180.0f, 180.0f),
          hi = std::clamp(Clean(limits.max), -180.0f, 180.0f);
    const btVector3 axisW = m.WorldAxis();

    bool implicitSpring = false;
    const btScalar k = std::max(s.spring, 0.0f), damper = std::max(s.damper, 0.0f);
    if (useSpring && (k > 0 || damper > 0)) {
        float target = std::remainder(s.targetPosition, 360.0f);
        if (useLimits) target = std::clamp(target, std::min(lo, hi), std::max(lo, hi));
        const btScalar theta = ToBulletRadians(target);
        const btScalar invInertia = axisW.dot(bodyA.getInvInertiaTensorWorld() * axisW) +
                                    axisW.dot(bodyB.getInvInertiaTensorWorld() * axisW);
        const btScalar stiff = h * k + damper;
        const btScalar cfm = invInertia > 0 ? (1 / invInertia) / (h * stiff) : 0;
        if (invInertia > 0 && cfm <= kMaxSpringCfm) {
            // A soft stop at the target with the ERP and CFM of an implicit spring-damper, bias 1
            // (Bullet's 0.3 would give 0.3·k) and no bounce (which reflects the swing and never
            // settles).
            c.setLimit(theta, theta, 0.9f, 1.0f, 0.0f);
            c.setParam(BT_CONSTRAINT_STOP_ERP, h * k / stiff);
            c.setParam(BT_CONSTRAINT_STOP_CFM, cfm);
            implicitSpring = true;
        } else if (invInertia > 0) {
            btScalar error =
                std::remainder(c.getHingeAngle() - theta, btScalar(2 * std::numbers::pi));
            btVector3 torque = axisW * -(k * error + damper * m.RelativeSpin());
            bodyA.applyTorque(torque);
            if (!bodyB.isStaticOrKinematicObject()) bodyB.applyTorque(-torque);
        }
    }
    if (!implicitSpring) {
        if (useLimits) {
            c.setLimit(ToBulletRadians(std::min(lo, hi)), ToBulletRadians(std::max(lo, hi)), 0.9f,
                       0.3f, 1.0f);
            c.setParam(BT_CONSTRAINT_STOP_ERP, 0.2f);
            c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f);
        } else {
            c.setLimit(1.0f, -1.0f);  // low above high: free
        }
    }

    bool drive = useMotor && mo.force > 0;
    const btScalar targetSpeed = ToBulletRadians(mo.targetVelocity);
    if (drive && mo.freeSpin) {
        // A free-spinning motor only pushes: past the target speed it lets the hinge run.
        btScalar spin = m.RelativeSpin();
        if (targetSpeed >= 0 ? spin >= targetSpeed : spin <= targetSpeed) drive = false;
    }
    // Bullet's motor limit is an impulse per substep.
    if (drive)
        c.enableAngularMotor(true, targetSpeed, mo.force * h);
    else
        c.enableAngularMotor(false, 0, 0);
    // Joints do not keep bodies awake, but a new target or a driving motor wakes them.
    if (drive || (useSpring && s.targetPosition != m.lastTarget)) {
        bodyA.activate();
        if (made().b) bodyB.activate();
    }
    m.lastTarget = s.targetPosition;
}

void HingeJoint::AfterStep() {
    const Impl& m = *impl_;
    if (!m.constraint()) return;
    angle_ = FromBulletRadians(m.constraint()->getHingeAngle());
    velocity_ = FromBulletRadians(static_cast<float>(m.RelativeSpin()));
}

void HingeJoint::Spring::Reflect(Reflection<Spring>& r) {
    ALOFT_FIELD(r, spring);
    ALOFT_FIELD(r, damper);
    ALOFT_FIELD(r, targetPosition);
}

void HingeJoint::Motor::Reflect(Reflection<Motor>& r) {
    ALOFT_FIELD(r, targetVelocity);
    ALOFT_FIELD(r, force);
    ALOFT_FIELD(r, freeSpin);
}

void HingeJoint::Limits::Reflect(Reflection<Limits>& r) {
    ALOFT_FIELD(r, min);
    ALOFT_FIELD(r, max);
}

void HingeJoint::Reflect(Reflection<HingeJoint>& r) {
    r.Inherit<Joint>();
    ALOFT_FIELD(r, anchor);
    ALOFT_FIELD(r, axis);
    ALOFT_FIELD(r, autoConfigureConnectedAnchor);
    ALOFT_FIELD(r, connectedAnchor);
    ALOFT_FIELD(r, useSpring);
    ALOFT_FIELD(r, spring);
    ALOFT_FIELD(r, useMotor);
    ALOFT_FIELD(r, motor);
    ALOFT_FIELD(r, useLimits);
    ALOFT_FIELD(r, limits);
    ALOFT_FIELD(r, maxSubsteps).Range(0, 16);
    ALOFT_STATE(r, angle);
    ALOFT_STATE(r, velocity);
}

ALOFT_COMPONENT(HingeJoint)

}  // namespace aloft
