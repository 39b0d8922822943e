#pragma once

#include <btBulletDynamicsCommon.h>

namespace aloft {

// Bullet's discrete world with what it lacks, hooked in where Bullet lets us:
// - after the solver (integrateTransforms): linear and angular drag v *= 1 / (1 + d·h), the
//   spin limit of each body, a cap on speed, and non-finite velocities zeroed; then continuous
//   collision for fast bodies (Bullet's own skips compound shapes, and all of ours are): a body
//   whose step would carry it further than its ccd threshold sweeps its ccd sphere along the
//   step and moves only as far as the first thing in the way, keeping its velocity for the
//   contact of the next substep;
// - sleep (updateActivationState): a body may sleep when its kinetic energy per kg,
//   ½|v|² + ½Σ Iᵢωᵢ²/m, is below its sleep threshold; Bullet's 2 s timer and islands still
//   decide when. A threshold of kFreezeThreshold or more sends the body to sleep at once.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    static constexpr float kFreezeThreshold = 1e30f;

    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Velocities found non-finite (and zeroed) since the last call.
    int TakeBadVelocityCount();

    // Bullet's loops over the moving bodies (gravity, prediction, integration, sleep, clearing
    // forces) go over those not held (flagged static) only, until EndPass: a pass of a
    // few bodies' substeps then costs little for the many that wait.
    void BeginPass();
    void EndPass();

protected:
    void integrateTransforms(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;

private:
    // Share of the step a fast body may move before its sweep sphere hits something (1: free).
    btScalar SweepFraction(btRigidBody& body, btScalar h);

    int badVelocities_ = 0;
    btAlignedObjectArray<btRigidBody*> allMoving_;  // during a pass
    bool inPass_ = false;
};

}  // namespace aloft
