#pragma once

#include <memory>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/physics/HingeJoint.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class AudioClip;
class AudioSource;
class RigidBody;

// Drives the hinge joint on its own node (a wheel) as an engine: torque from a curve over
// engine speed times the smoothed throttle, through a gearbox whose ratio keys A and D change
// (A: x0.8, D: /0.8). The hinge motor is given a target speed it can never reach, so it always
// pushes with the force set here each frame: engine torque times the overall ratio.
//
// Below minThrottle the engine brakes: a force of engineBrakingCoeff times the ratio against
// the turning (the motor's target speed is 0 then, so it slows the wheel and never drives it
// backwards). The sound bank cross-fades by engine speed as the propeller engine's does by
// throttle; with no clips authored a small bank is synthesised.
class SimpleMotor : public Component {
public:
    static constexpr float tVel = 1000000000.0f;    // degrees per second, never reached
    static constexpr float lpGain1 = 0.7f;          // weight of the previous throttle
    static constexpr float lpGain2 = 0.3f;          // weight of the new command
    static constexpr float minThrottle = 0.05f;     // below it the engine brakes
    static constexpr float dpsToRpm = 0.167f;       // degrees per second to rev/min
    static constexpr float rpsToRpm = 9.45f;        // kept for authors' reference; unused
    static constexpr float finalDriveRatio = 4.5f;  // multiplies gearRatio once at start
    static constexpr float kMaxSpin = 10000.0f;     // rad/s: the wheel's spin limit
    // The gearbox's ends, before the final drive: the gear keys stop there.
    static constexpr float kMinGearRatio = 0.01f;
    static constexpr float kMaxGearRatio = 100.0f;
    static constexpr float kMinRPM = 1.0f;  // a maxRPM of 0 would divide the curve's input by 0

    Handle<RigidBody> rb;  // the body on this node, found at start
    bool playSFX = true;
    float maxTorque = 500.0f;         // N·m at the curve's peak, full throttle
    float maxRPM = 7000.0f;           // engine rev/min where the torque reaches 0
    float gearRatio = 1.25f;          // x finalDriveRatio at start; the keys change it from then on
    float engineBrakingCoeff = 1.0f;  // N·m of engine torque while braking
    int channel = 3;                  // throttle
    bool reverse = false;             // drive the other way
    int inputKey = 0;                 // kept for authors; nothing reads it
    // A debug line of engine and wheel speed every frame; off, as four wheels at 60 Hz would
    // bury every other message.
    bool logRPM = false;
    Handle<HingeJoint> hj;                               // the hinge on this node, found at start
    HingeJoint::Motor jm;                                // working copy of the hinge's motor
    std::vector<std::shared_ptr<AudioClip>> sfx_Thrust;  // low to high engine speed
    std::vector<Handle<AudioSource>> audioSource;        // one per clip, made at start
    int numSFX = 0;
    Curve torqueVsRPM;             // share of maxTorque over engine speed / maxRPM, built at start
    float engineRPM = 0.0f;        // wheel rev/min x gearRatio
    float engineTorqueDir = 1.0f;  // 1 driving; against the engine's turning while braking
    float throttle = 0.0f;         // smoothed, 0..1

    void onStart() override;
    void onFrame() override;

    // Engine torque (N·m, before the gearbox) at an engine speed and smoothed throttle: the
    // curve while driving, engineBrakingCoeff below minThrottle.
    float Torque(float rpm, float smoothedThrottle) const;

    static void Reflect(Reflection<SimpleMotor>& r);

    // A small synthesised bank, low to high engine speed, for scenes that author no clips.
    static std::vector<std::shared_ptr<AudioClip>> SynthesisedBank();

private:
    void SetUPSFX();
    void SetCurves();
    void SFX();

    bool freeSpin_ = false;  // the hinge motor's, as read at start
};

}  // namespace aloft
