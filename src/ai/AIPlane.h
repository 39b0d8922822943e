#pragma once

#include "ai/PID.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;
class SceneNode;
class SimpleServo2;

// Flies an aircraft without a pilot: every physics step it works out a target bank, pitch and
// heading (toward a followed node, a point, or a held attitude) and drives the ailerons, the
// elevator and the rudder through one PID controller each. Angles in degrees: pitch positive
// nose down, heading positive to the right, bank positive with the right wing up. Power is the
// engines' own AI input; the autopilot has no speed control. `fuselage` should be the root body
// (its local angles are taken as the attitude); the two aileron servos get the same command and
// are set up to move opposite ways.
class AIPlane : public Component {
public:
    enum class TargetType : int { transform = 0, position = 1, rotation = 2, none = 3 };
    enum class AltControlType : int {
        altAtTransformPos = 0,  // climb along the line to the target
        altOfTransformPos = 1,  // the height difference, clamped, as degrees of pitch
        independentAlt = 2,     // hold `independentAlt`
        startAlt = 3,           // hold the height at start
    };

    Handle<SceneNode> fuselage;
    Handle<SimpleServo2> al;
    Handle<SimpleServo2> ar;
    Handle<SimpleServo2> ele;
    Handle<SimpleServo2> rud;
    pidCfs pitch;
    pidCfs roll;
    pidCfs yaw;
    float maxRoll = 80.0f;
    float rollGain = 1.0f;  // degrees of bank per degree of heading error
    Handle<SceneNode> follow;
    TargetType targetType = TargetType::transform;
    Vec3 targetRot;  // x pitch, y heading, z bank
    Vec3 targetPos;
    AltControlType altControlType = AltControlType::altAtTransformPos;
    int independentAlt = 0;
    int maxPitchAngle = 40;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    // The target attitude toward targetPos.
    void CalcAI();

    const PID& pidPitch() const { return pidPitch_; }
    const PID& pidRoll() const { return pidRoll_; }
    const PID& pidYaw() const { return pidYaw_; }

    static void Reflect(Reflection<AIPlane>& r);

private:
    void InitControllers();

    Handle<RigidBody> fuselageRB_;
    PID pidPitch_;
    PID pidRoll_;
    PID pidYaw_;
};

// The signed angle in degrees from u to v: positive counter-clockwise (cross product u x v of
// zero counts as positive, so straight behind is +180); 0 when either is zero.
float SignedAngle2(float ux, float uy, float vx, float vy);

}  // namespace aloft
