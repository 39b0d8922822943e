/*
 * Turns one throttle command into a push on a rigid body and a blend of engine sounds. The body
 * handle, the sound sources and the curves are set up once at start. After that each physics step
 * smooths the command into inputLowPass and applies the force, while each frame only reads
 * inputLowPass, so force and sound follow the same throttle.
 */
#include "systems/Booster.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"
#include "systems/EngineSound.h"

namespace aloft {

// A power plant with nothing to push is an authoring fault, told at load.
void Booster::onLoad() {
    if (!node().GetComponentInParent<RigidBody>())
        FailLoad("", "needs a RigidBody on its node or an ancestor");
}

void Booster::onStart() {
    rb = node().GetComponentInParent<RigidBody>();
    SetUPSFX();
    SetCurves();
}

void Booster::SetUPSFX() {
    // The bank has to be settled before MakeSources, which makes one source per clip.
    if (sfx_Thrust.empty() && sfx_Synth) sfx_Thrust = EngineSound::BoosterBank();
    numSFX = static_cast<int>(sfx_Thrust.size());
    audioSource = EngineSound::MakeSources(node(), sfx_Thrust);
}

// The throttle curve's in tangent of 3 at (1, 1) makes the Hermite segment exactly u^3.
void Booster::SetCurves() {
    thrustVsRPMCurve.SetKeys({CurveKey(0.0f, 0.0f), CurveKey(1.0f, 1.0f, 3.0f, 0.0f)});
    thrustVsVelocityCurve.SetKeys(
        {CurveKey(0.0f, 0.9f), CurveKey(0.5f, 1.0f), CurveKey(1.0f, 0.0f)});
    // Each call doubles the value again, so this runs once: 150 becomes 300, which puts the
    // curve's peak at 0.5 on the authored 150 m/s.
    thrustVel_Max = 2.0f * thrustVel_Max;
}

void Booster::onPhysicsStep() {
    const float x = aiIn ? inputAI : EngineSound::ThrottleFromChannel(inputChannel);
    // A held input is reached slowly: from 0 with x = 1, one step gives about 0.01 and 100 steps
    // about 0.63.
    inputLowPass = inputLowPass * lpGain1 + x * lpGain2;

    RigidBody* body = rb.get();
    if (!body) return;
    const float a = thrustVsVelocityCurve.Evaluate(body->velocity().Length() / thrustVel_Max);
    const float b = thrustVsRPMCurve.Evaluate(inputLowPass);
    // At rest with the smoothed throttle at 0.5 and the default force: 0.9 x 0.125 x 1150 is about
    // 129 N.
    thrust_ = a * b * thrustForce_Max;
    body->AddForceAtPosition(node().forward() * thrust_, node().position());
}

void Booster::onFrame() {
    EngineSound::CrossFade(audioSource, inputLowPass, 0.1f + 0.9f * inputLowPass * inputLowPass);
}

void Booster::Reflect(Reflection<Booster>& r) {
    ALOFT_FIELD(r, inputChannel).Range(1, 6);
    ALOFT_FIELD(r, inputKey);
    ALOFT_FIELD(r, thrustForce_Max);
    ALOFT_FIELD(r, thrustVel_Max).Range(0.001, 1e5);  // m/s; 0 would divide by zero
    ALOFT_COMPUTED(r, thrustVsRPMCurve);
    ALOFT_COMPUTED(r, thrustVsVelocityCurve);
    ALOFT_COMPUTED(r, rb);
    ALOFT_FIELD(r, sfx_Thrust);
    ALOFT_COMPUTED(r, audioSource);
    ALOFT_FIELD(r, aiIn);
    ALOFT_FIELD(r, inputAI);
    ALOFT_COMPUTED(r, inputLowPass);
    ALOFT_COMPUTED(r, numSFX);
    ALOFT_FIELD(r, sfx_Synth);
    ALOFT_STATE(r, thrust);
}

ALOFT_COMPONENT(Booster)

}  // namespace aloft
