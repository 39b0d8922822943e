#pragma once

#include <memory>

#include "platform/physics/Joint.h"

namespace aloft {

// Welds the body to its connected body (or the world) in the pose they have when the joint
// is made. Two dynamic bodies welded together become one rigid body in the physics (each keeps
// its own mass, centre of mass and forces, acting on the whole), so the weld cannot flex and
// costs the solver nothing. A weld to the world or to a kinematic body is a constraint, solved
// with 40 iterations instead of 10 and a stiffer error correction, so that a light part under
// load does not flex away; one that carries little load can ask for fewer with
// solverIterations. Such a weld that spins asks for substeps: a velocity-level weld drifts by
// about lever·(ω·h)² per step as it turns.
class FixedJoint : public Joint {
public:
    static constexpr int kSolverIterations = 40;
    static constexpr float kErp = 0.8f;

    int solverIterations = kSolverIterations;  // 1..200, clamped; read when the weld is made

    FixedJoint();
    ~FixedJoint() override;

    bool Welds(RigidBody*& a, RigidBody*& b) const override;
    int SubstepsNeeded(float dt) const override;

    static void Reflect(Reflection<FixedJoint>& r);

protected:
    void Make(WorldCore& world) override;
    void Reseat() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace aloft
