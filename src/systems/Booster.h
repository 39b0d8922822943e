#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class AudioClip;
class AudioSource;
class RigidBody;

// A thruster: pushes its body along the node's forward axis with a thrust that follows the
// cube of the smoothed throttle and a curve over the body's speed over ground (0.9 at rest,
// full at half the doubled thrustVel_Max, none at it); the wind plays no part. Cross-fades a
// bank of sounds by throttle, synthesised (a roar) when none is authored and sfx_Synth is on.
// No RigidBody on the node or an ancestor is a load error.
class Booster : public Component {
public:
    static constexpr float lpGain1 = 0.99f;
    static constexpr float lpGain2 = 0.00999999f;

    int inputChannel = 3;
    std::string inputKey;             // authored; nothing reads it
    float thrustForce_Max = 1150.0f;  // N, thrust scale
    float thrustVel_Max = 150.0f;     // m/s; doubled once at start
    Curve thrustVsRPMCurve;           // built at start: the cube of the throttle
    Curve thrustVsVelocityCurve;      // built at start over speed / thrustVel_Max
    Handle<RigidBody> rb;             // found at start on the node or its nearest ancestor
    std::vector<std::shared_ptr<AudioClip>> sfx_Thrust;  // low to high throttle
    std::vector<Handle<AudioSource>> audioSource;        // one per clip, made at start
    bool aiIn = false;
    float inputAI = 0.0f;  // throttle 0..1 with aiIn (not clamped)
    float inputLowPass = 0.0f;
    int numSFX = 0;
    bool sfx_Synth = true;  // no clips authored: synthesise a bank

    void onLoad() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    float thrust() const { return thrust_; }  // N, latest

    static void Reflect(Reflection<Booster>& r);

private:
    void SetUPSFX();
    void SetCurves();

    float thrust_ = 0.0f;
};

}  // namespace aloft
