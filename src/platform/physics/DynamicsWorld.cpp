/*
 * Adjusts the velocities of moving bodies around Bullet's own integration and sleep code. Within a
 * substep integrateTransforms runs first: it corrects velocities, asks SweepFraction how much of
 * the step is free, gives the base class velocities scaled to that share and puts the full ones
 * back afterwards. updateActivationState runs later and turns the velocities into thresholds for
 * the base class's sleep test. Both loop over m_nonStaticRigidBodies, which BeginPass narrows and
 * EndPass restores.
 */
#include "platform/physics/DynamicsWorld.h"

#include <algorithm>
#include <vector>

#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CollisionTag.h"
#include "platform/physics/RigidBody.h"

namespace aloft {

namespace {

// Null when the body has no tag or a tag of another kind; the loops below leave such bodies to
// Bullet.
const RigidBody* Owner(const btRigidBody* body) {
    auto* tag = static_cast<const CollisionTag*>(body->getUserPointer());
    return tag && tag->kind == CollisionTag::Kind::Body ? tag->body : nullptr;
}

// The closest thing a moving body's sweep sphere would hit, leaving out the body itself,
// triggers, bodies it is jointed to and layers it does not collide with.
class SweepHit : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepHit(btRigidBody& me, const btVector3& from, const btVector3& to, btDispatcher& dispatcher,
             btScalar slack)
        : ClosestConvexResultCallback(from, to), me_(&me), dispatcher_(&dispatcher), slack_(slack) {
        // Taken from the body's own proxy, so the base needsCollision filters by the same layers
        // as the body.
        m_collisionFilterGroup = me.getBroadphaseProxy()->m_collisionFilterGroup;
        m_collisionFilterMask = me.getBroadphaseProxy()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return other != me_ && ClosestConvexResultCallback::needsCollision(proxy) &&
               other->hasContactResponse() && dispatcher_->needsCollision(me_, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        // Moving away from (or just along) the surface is no impact.
        btVector3 normal =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The dot product is the step's travel along the normal, negative when going in. With a
        // slack of 0.04, sinking 0.03 is ignored and 0.05 counts. Returning early leaves
        // m_closestHitFraction alone, so a farther hit can still be recorded.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -slack_) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    btRigidBody* me_;
    btDispatcher* dispatcher_;
    btScalar slack_;
};

btVector3 ClampLength(const btVector3& v, btScalar maxLength) {
    btScalar len2 = v.length2();
    // Comparing squares also keeps a zero vector from the division. For (6, 8, 0) and a limit of
    // 5, 100 > 25, so the result is (3, 4, 0).
    if (len2 <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(len2));
}

}  // namespace

int DynamicsWorld::TakeBadVelocityCount() {
    int n = badVelocities_;
    badVelocities_ = 0;
    return n;
}

void DynamicsWorld::BeginPass() {
    // A second call would save the narrowed list as the full one.
    if (inPass_) return;
    inPass_ = true;
    allMoving_ = m_nonStaticRigidBodies;
    m_nonStaticRigidBodies.resize(0);
    // The static flag is read only here, so bodies must be flagged before the pass begins.
    for (int i = 0; i < allMoving_.size(); ++i)
        if (!allMoving_[i]->isStaticObject()) m_nonStaticRigidBodies.push_back(allMoving_[i]);
}

void DynamicsWorld::EndPass() {
    if (!inPass_) return;
    inPass_ = false;
    // Replaces the whole list, so bodies must not be added or removed during a pass.
    m_nonStaticRigidBodies = allMoving_;
}

void DynamicsWorld::integrateTransforms(btScalar h) {
    struct Slowed {
        btRigidBody* body;
        btVector3 v, w;
    };
    std::vector<Slowed> slowed;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const RigidBody* rb = Owner(body);
        if (!rb || !body->isActive() || body->isStaticOrKinematicObject()) continue;
        btVector3 v = body->getLinearVelocity();
        btVector3 w = body->getAngularVelocity();
        // Must come before the clamp, which cannot bring NaN back into range.
        if (!IsFinite(v) || !IsFinite(w)) {
            ++badVelocities_;
            v.setZero();
            w.setZero();
        }
        rb->core()->Damp(v, w, h);
        v = ClampLength(v, RigidBody::kMaxLinearSpeed);
        w = ClampLength(w, rb->maxAngularVelocity());
        body->setLinearVelocity(v);
        body->setAngularVelocity(w);
        // Reads the velocity just set on the body. No body has moved yet, so sweeps do not depend
        // on loop order.
        btScalar fraction = SweepFraction(*body, h);
        if (fraction < 1) {
            slowed.push_back({body, v, w});
            // At 100 m/s and h = 0.02 the step is 2 m; a fraction of 0.25 integrates at 25 m/s and
            // moves 0.5 m.
            body->setLinearVelocity(v * fraction);
            body->setAngularVelocity(w * fraction);
        }
    }
    btDiscreteDynamicsWorld::integrateTransforms(h);
    for (const Slowed& s : slowed) {
        s.body->setLinearVelocity(s.v);
        s.body->setAngularVelocity(s.w);
    }
}

btScalar DynamicsWorld::SweepFraction(btRigidBody& body, btScalar h) {
    // Bullet sweeps convex shapes only; our bodies are compounds, so the sweep is done here,
    // the same way: a sphere inside the body from where it is to where it is going.
    const btScalar threshold2 = body.getCcdSquareMotionThreshold();
    if (threshold2 <= 0 || !getDispatchInfo().m_useContinuous) return 1;
    const btTransform& from = body.getWorldTransform();
    // Same basis at both ends: turning is not swept.
    btTransform to(from.getBasis(), from.getOrigin() + body.getLinearVelocity() * h);
    if ((to.getOrigin() - from.getOrigin()).length2() <= threshold2) return 1;
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    SweepHit hit(body, from.getOrigin(), to.getOrigin(), *getDispatcher(),
                 getDispatchInfo().m_allowedCcdPenetration);
    convexSweepTest(&sphere, from, to, hit);
    return hit.hasHit() ? hit.m_closestHitFraction : 1;
}

void DynamicsWorld::updateActivationState(btScalar h) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const RigidBody* rb = Owner(body);
        if (!rb || body->isStaticOrKinematicObject()) continue;
        const btVector3& v = body->getLinearVelocity();
        // Spin energy per kg in the principal frame, where the inertia is diagonal.
        btVector3 w = body->getWorldTransform().getBasis().transpose() * body->getAngularVelocity();
        const btVector3& invInertia = body->getInvInertiaDiagLocal();
        btScalar spin = 0;
        // Dividing by the inverse inertia multiplies by the inertia; an axis with inverse 0 cannot
        // turn and is skipped. Mass 2, inertia 0.5 and 4 rad/s give spin 8 and energy 2 per kg.
        for (int k = 0; k < 3; ++k)
            if (invInertia[k] > 0) spin += w[k] * w[k] / invInertia[k];
        btScalar energy = btScalar(0.5) * v.length2() + btScalar(0.5) * spin * body->getInvMass();
        bool calm = energy < rb->sleepThreshold();
        // Bullet's own test compares speeds with these: all-pass or none-pass.
        btScalar t = calm ? BT_LARGE_FLOAT : btScalar(0);
        body->setSleepingThresholds(t, t);
        if (calm && rb->sleepThreshold() >= kFreezeThreshold &&
            body->getActivationState() == ACTIVE_TAG)
            body->setDeactivationTime(btScalar(1e6));
    }
    btDiscreteDynamicsWorld::updateActivationState(h);
}

}  // namespace aloft
