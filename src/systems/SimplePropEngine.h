#pragma once

#include <memory>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class AudioClip;
class AudioSource;
class FluidEffector3;
class RigidBody;
class SceneNode;

// A propeller: pushes its body along the node's forward axis with a thrust that grows with the
// square of the smoothed throttle and falls to nothing at thrustVel_Max of airspeed (the body's
// speed through the air of the part it belongs to), spins its node and cross-fades a bank of
// engine sounds by throttle.
//
// Choices:
// - With no clips authored (and sfx_Synth on) it plays a synthesised propeller bank, so a
//   powered aircraft is heard without sound files; sfx_Synth false keeps it silent.
// - The spin waits while the game is paused; otherwise it is the per-frame step of
//   -100 x throttle degrees.
// - The thrust's debug line is one metre long at thrustForce_Max.
// - No RigidBody on the node or an ancestor is a load error; without a FluidEffector3 there the
//   airspeed is taken in still air.
class SimplePropEngine : public Component {
public:
    static constexpr float lpGain1 = 0.99f;        // weight of the previous smoothed throttle
    static constexpr float lpGain2 = 0.00999999f;  // weight of the new command (sums to 1)

    Handle<RigidBody> rb;       // found at start on the node or its nearest ancestor
    Handle<SceneNode> spinner;  // the engine's own node, from start
    int inputChannel = 3;
    float thrustForce_Max = 1150.0f;  // N at full smoothed throttle, at rest
    float thrustVel_Max = 150.0f;     // m/s of airspeed where the thrust reaches zero
    Curve thrustVsVelocityCurve;      // built at start over airspeed / thrustVel_Max
    std::vector<std::shared_ptr<AudioClip>> sfx_Thrust;  // low to high throttle
    std::vector<Handle<AudioSource>> audioSource;        // one per clip, made at start
    Handle<FluidEffector3> fe;  // whose wind gives the airspeed; found at start
    float inputLowPass = 0.0f;  // smoothed throttle, 0..1
    int numSFX = 0;
    bool useAIInput = false;
    float inputAI = 0.0f;   // throttle 0..1 with useAIInput (not clamped)
    bool sfx_Synth = true;  // no clips authored: synthesise a propeller bank

    void onLoad() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    // The latest thrust, N along the node's forward axis.
    float thrust() const { return thrust_; }

    static void Reflect(Reflection<SimplePropEngine>& r);

private:
    void SetUPSFX();
    void SetCurves();

    float thrust_ = 0.0f;
};

}  // namespace aloft
