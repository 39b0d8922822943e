#pragma once

#include <memory>

#include "platform/core/Vec3.h"
#include "platform/physics/Joint.h"

namespace aloft {

// Lets the body turn about one axis relative to its connected body (or the world), with an
// optional spring towards a target angle, a motor and limits.
//
// Angles are degrees of this body's turn relative to the connected body about `axis`,
// positive in the sense of Quat::AngleAxis (left-handed: +90 about right takes up to forward),
// 0 in the pose the joint was made in, read in -180..180.
//
// The spring is implicit (a soft limit at the target whose stiffness and damping are set from
// the effective inertia each substep), so stiff springs on light parts hold at one substep;
// where a soft spring meets a heavy body it becomes an explicit torque, which is stable there.
class HingeJoint : public Joint {
public:
    struct Spring {
        float spring = 0.0f;          // N·m per radian
        float damper = 0.0f;          // N·m per rad/s
        float targetPosition = 0.0f;  // degrees
        static void Reflect(Reflection<Spring>& r);
    };
    struct Motor {
        float targetVelocity = 0.0f;  // degrees per second
        float force = 0.0f;           // N·m at most
        bool freeSpin = false;        // drives only: never brakes a hinge faster than the target
        static void Reflect(Reflection<Motor>& r);
    };
    struct Limits {
        float min = 0.0f;  // degrees, -180..180
        float max = 0.0f;
        static void Reflect(Reflection<Limits>& r);
    };

    Vec3 anchor;                // pivot, this node's local frame (metres, no scale)
    Vec3 axis = Vec3::Right();  // hinge direction, this node's local frame
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor;  // pivot in the connected body's frame (world without one)
    bool useSpring = false;
    Spring spring;
    bool useMotor = false;
    Motor motor;
    bool useLimits = false;  // with the spring on, the target is clamped into the limits
    Limits limits;
    // The most substeps this hinge's spin asks of its group, 1..16 (0: 16). A wheel rolling at
    // hundreds of radians a second asks for more than there are; a few hold it as well.
    int maxSubsteps = 0;

    HingeJoint();
    ~HingeJoint() override;

    float angle() const { return angle_; }        // degrees
    float velocity() const { return velocity_; }  // degrees per second

    int SubstepsNeeded(float dt) const override;
    void BeforeSubstep(float h) override;
    void AfterStep() override;

    static void Reflect(Reflection<HingeJoint>& r);

protected:
    void Make(WorldCore& world) override;
    void Reseat() override;
    bool Changed() const override;
    void OnMade() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float angle_ = 0.0f;
    float velocity_ = 0.0f;
};

}  // namespace aloft
