#include "platform/physics/SpringJoint.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/JointFrames.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"

namespace aloft {

namespace {

// The spring as a soft constraint row, solved together with contacts, gravity and the other
// joints, so that it is implicit in the whole system: a row along the anchors' line (three
// rows along the world axes when both distances are 0) whose ERP and CFM are those of an
// implicit spring-damper, as the hinge spring's. Inside [lo, hi] it has no rows: slack. It
// always ties the two bodies into one island (they sleep and wake together) and keeps them
// from colliding with each other.
class SpringRows : public btTypedConstraint {
public:
    SpringRows(btRigidBody& a, btRigidBody& b)
        : btTypedConstraint(D6_SPRING_CONSTRAINT_TYPE, a, b) {
        setJointFeedback(&feedback_);
    }

    btVector3 localA, localB;  // anchors in the Bullet body frames

    // Sets the rows up for the coming substep of h seconds.
    void Prepare(btScalar h, btScalar k, btScalar c, btScalar lo, btScalar hi) {
        h_ = h;
        stiff_ = h * k + c;
        k_ = k;
        explicitPull_ = 0;
        Measure(lo, hi);
        if (rows_ == 0 || stiff_ <= 0) {
            rows_ = 0;
            return;
        }
        // Bullet's row update converges only for CFM below 1; past that (a soft spring on heavy
        // bodies, where h²·k and h·c are small against the mass) an explicit force is stable.
        bool soft = false;
        for (int r = 0; r < rows_; ++r) soft = soft || Cfm(r) > 1;
        if (!soft) return;
        btRigidBody& a = getRigidBodyA();
        btRigidBody& b = getRigidBodyB();
        btVector3 force(0, 0, 0);
        const btVector3 rate = b.getVelocityInLocalPoint(rB_) - a.getVelocityInLocalPoint(rA_);
        for (int r = 0; r < rows_; ++r)
            force += axes_[r] * (k * errors_[r] + c * axes_[r].dot(rate));
        a.applyForce(force, rA_);
        if (!b.isStaticOrKinematicObject()) b.applyForce(-force, rB_);
        explicitPull_ = force.dot(pullAxis_);
        rows_ = 0;
    }

    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = rows_;
        info->nub = 6 - rows_;
    }

    void getInfo2(btConstraintInfo2* info) override {
        for (int r = 0; r < rows_; ++r) {
            const int at = r * info->rowskip;
            const btVector3& n = axes_[r];
            const btVector3 angA = rA_.cross(n), angB = rB_.cross(n);
            for (int i = 0; i < 3; ++i) {
                info->m_J1linearAxis[at + i] = n[i];
                info->m_J1angularAxis[at + i] = angA[i];
                info->m_J2linearAxis[at + i] = -n[i];
                info->m_J2angularAxis[at + i] = -angB[i];
            }
            // Bullet drives J·v (= −ė along n) to fps·ERP·e; ERP = h·k/(h·k+c) with the CFM
            // below makes that an implicit spring-damper.
            info->m_constraintError[at] = k_ / stiff_ * errors_[r];
            info->cfm[at] = Cfm(r);
            info->m_lowerLimit[at] = -SIMD_INFINITY;
            info->m_upperLimit[at] = SIMD_INFINITY;
        }
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    // Pulling force on A along the line in the last substep, newtons.
    btScalar Pull() const {
        return rows_ == 0 ? explicitPull_ : feedback_.m_appliedForceBodyA.dot(pullAxis_);
    }
    btScalar Distance() const {
        return (getRigidBodyB().getWorldTransform() * localB -
                getRigidBodyA().getWorldTransform() * localA)
            .length();
    }

private:
    void Measure(btScalar lo, btScalar hi) {
        const btRigidBody& a = getRigidBodyA();
        const btRigidBody& b = getRigidBodyB();
        const btVector3 pA = a.getWorldTransform() * localA, pB = b.getWorldTransform() * localB;
        rA_ = pA - a.getCenterOfMassPosition();
        rB_ = pB - b.getCenterOfMassPosition();
        const btVector3 d = pB - pA;
        const btScalar distance = d.length();
        pullAxis_ = distance > btScalar(1e-9) ? d / distance : btVector3(0, 1, 0);
        rows_ = 0;
        if (hi <= btScalar(1e-6)) {
            // Both distances 0: a spring to a point, in every direction.
            for (int i = 0; i < 3; ++i) {
                axes_[i] = btVector3(i == 0, i == 1, i == 2);
                errors_[i] = d[i];
            }
            rows_ = 3;
            return;
        }
        btScalar e = distance > hi ? distance - hi : (distance < lo ? distance - lo : 0);
        if (e == 0 || distance <= btScalar(1e-6)) return;  // slack
        axes_[0] = pullAxis_;
        errors_[0] = e;
        rows_ = 1;
    }

    // m_eff / (h·(h·k+c)): Bullet's CFM, in its impulse units, of the implicit spring.
    btScalar Cfm(int r) const {
        const btRigidBody& a = getRigidBodyA();
        const btRigidBody& b = getRigidBodyB();
        const btVector3 angA = rA_.cross(axes_[r]), angB = rB_.cross(axes_[r]);
        const btScalar inv = a.getInvMass() + b.getInvMass() +
                             angA.dot(a.getInvInertiaTensorWorld() * angA) +
                             angB.dot(b.getInvInertiaTensorWorld() * angB);
        return inv > 0 ? (1 / inv) / (h_ * stiff_) : 0;
    }

    btJointFeedback feedback_;
    int rows_ = 0;
    btVector3 axes_[3];
    btScalar errors_[3] = {0, 0, 0};
    btVector3 rA_, rB_, pullAxis_{0, 1, 0};
    btScalar h_ = 0.02f, k_ = 0, stiff_ = 0, explicitPull_ = 0;
};

float Clean(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

struct SpringJoint::Impl {
    explicit Impl(const JointCore& c) : made(&c) {}
    const JointCore* made;
    Vec3 anchor, connectedAnchor;
    bool autoAnchor = true;
    bool warned = false;
    float lastMin = 0.0f, lastMax = 0.0f;

    SpringRows* link() const { return static_cast<SpringRows*>(made->constraint.get()); }
    void Seat() const {
        const BodyCore* a = made->a;
        const BodyCore* b = made->b;
        link()->localA = JointFrames::InBody(*a, btTransform::getIdentity())(ToBt(anchor));
        link()->localB =
            b ? JointFrames::InBody(*b, btTransform::getIdentity())(ToBt(connectedAnchor))
              : ToBt(connectedAnchor);
    }
};

SpringJoint::SpringJoint() : impl_(std::make_unique<Impl>(made())) {}

SpringJoint::~SpringJoint() = default;

bool SpringJoint::Changed() const {
    const Impl& m = *impl_;
    return m.anchor != anchor || m.autoAnchor != autoConfigureConnectedAnchor ||
           (!autoConfigureConnectedAnchor && m.connectedAnchor != connectedAnchor);
}

void SpringJoint::Reseat() {
    impl_->Seat();
}

void SpringJoint::Make(WorldCore&) {
    Impl& m = *impl_;
    const BodyCore* a = made().a;
    const BodyCore* b = made().b;
    m.anchor = anchor.IsFinite() ? anchor : Vec3{};
    m.autoAnchor = autoConfigureConnectedAnchor;
    if (autoConfigureConnectedAnchor || !connectedAnchor.IsFinite()) {
        const btTransform nodeA = JointFrames::NodePose(a->owner().node());
        const btTransform nodeB =
            b ? JointFrames::NodePose(b->owner().node()) : btTransform::getIdentity();
        connectedAnchor = ToVec3(nodeB.invXform(nodeA(ToBt(m.anchor))));
    }
    m.connectedAnchor = connectedAnchor;
    made().constraint = std::make_unique<SpringRows>(
        made().a->body(), b ? made().b->body() : btTypedConstraint::getFixedBody());
    if (solverIterations > 0)
        made().constraint->setOverrideNumSolverIterations(std::clamp(solverIterations, 1, 200));
    m.Seat();
}

void SpringJoint::OnMade() {
    currentDistance_ = static_cast<float>(impl_->link()->Distance());
}

void SpringJoint::BeforeSubstep(float h) {
    Impl& m = *impl_;
    if (!m.link()) return;
    const float k = std::max(Clean(spring), 0.0f), c = std::max(Clean(damper), 0.0f);
    const float hi = std::max(Clean(maxDistance), 0.0f),
                lo = std::clamp(Clean(minDistance), 0.0f, hi);
    if (!m.warned && (k != spring || c != damper || hi != maxDistance || lo != minDistance)) {
        Log::Warning(
            Str()
            << "SpringJoint on '" << node().Path()
            << "': spring, damper and distances are numbers of 0 or more (min <= max); clamped");
        m.warned = true;
    }
    if (hi != m.lastMax || lo != m.lastMin) {
        // A winch paying out or reeling in wakes the line.
        m.link()->getRigidBodyA().activate();
        m.link()->getRigidBodyB().activate();
        m.lastMax = hi;
        m.lastMin = lo;
    }
    m.link()->Prepare(h, k, c, lo, hi);
}

void SpringJoint::AfterStep() {
    const Impl& m = *impl_;
    if (!m.link()) return;
    currentDistance_ = static_cast<float>(m.link()->Distance());
    currentForce_ = static_cast<float>(m.link()->Pull());
}

void SpringJoint::Reflect(Reflection<SpringJoint>& r) {
    r.Inherit<Joint>();
    ALOFT_FIELD(r, anchor);
    ALOFT_FIELD(r, autoConfigureConnectedAnchor);
    ALOFT_FIELD(r, connectedAnchor);
    ALOFT_FIELD(r, spring);
    ALOFT_FIELD(r, damper);
    ALOFT_FIELD(r, minDistance);
    ALOFT_FIELD(r, maxDistance);
    ALOFT_FIELD(r, solverIterations);
    ALOFT_STATE(r, currentDistance);
    ALOFT_STATE(r, currentForce);
}

ALOFT_COMPONENT(SpringJoint)

}  // namespace aloft
