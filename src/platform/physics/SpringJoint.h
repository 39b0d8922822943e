#pragma once

#include <memory>

#include "platform/core/Vec3.h"
#include "platform/physics/Joint.h"

namespace aloft {

// Pulls the anchor on this body and the connected anchor together while their distance is
// outside [minDistance, maxDistance], like a rope that is slack inside that range (and pushes
// them apart below minDistance). The spring is a soft constraint solved with everything else,
// implicit in the step, so stiff springs (10^4 to 5·10^5 N/m on kilogram bodies) stay stable at
// one substep and stretch by exactly weight / spring under load. With both distances 0 it pulls
// the two points together in every direction. The two bodies do not collide with each other.
class SpringJoint : public Joint {
public:
    Vec3 anchor;  // this node's local frame (metres, no scale)
    // When set, the connected anchor is placed where the anchor lies when the joint is made.
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;      // connected body's frame (world without one)
    float spring = 10.0f;      // N/m
    float damper = 0.2f;       // N per m/s
    float minDistance = 0.0f;  // metres
    float maxDistance = 0.0f;  // metres
    // Sweeps of the solver over the joint's island, 1..200 (clamped), read when it is made; 0:
    // the world's 10. A chain of springs (a rope) settles only with more.
    int solverIterations = 0;

    SpringJoint();
    ~SpringJoint() override;

    float currentDistance() const { return currentDistance_; }  // metres, after the last step
    float currentForce() const { return currentForce_; }        // N pulling, last substep

    void BeforeSubstep(float h) override;
    void AfterStep() override;

    static void Reflect(Reflection<SpringJoint>& r);

protected:
    void Make(WorldCore& world) override;
    void Reseat() override;
    bool Changed() const override;
    void OnMade() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float currentDistance_ = 0.0f;
    float currentForce_ = 0.0f;
};

}  // namespace aloft
