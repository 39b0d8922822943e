/*
 * Turns a throttle command into thrust on a rigid body, a turning spinner and a blended engine
 * sound. The physics step smooths the command into inputLowPass and applies the force; the frame
 * step only reads that value, so spin and sound lag the command just as the thrust does. onStart
 * has to come before both, since it finds the body and builds the curve and the audio sources they
 * use.
 */
#include "systems/SimplePropEngine.h"

#include "flight/FluidEffector3.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Color.h"
#include "platform/core/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "systems/EngineSound.h"

namespace aloft {

namespace {
constexpr Color kThrustLine{0.0f, 1.0f, 1.0f, 1.0f};
constexpr float kSpinPerFrame = -100.0f;  // degrees at full smoothed throttle
}  // namespace

// A power plant with nothing to push is an authoring fault, told at load.
void SimplePropEngine::onLoad() {
    if (!node().GetComponentInParent<RigidBody>())
        FailLoad("", "needs a RigidBody on its node or an ancestor");
}

void SimplePropEngine::onStart() {
    rb = node().GetComponentInParent<RigidBody>();
    fe = node().GetComponentInParent<FluidEffector3>();
    spinner = &node();
    SetUPSFX();
    SetCurves();
}

void SimplePropEngine::SetUPSFX() {
    // The bank has to be filled before the next two lines, which count the clips and make the
    // sources from them.
    if (sfx_Thrust.empty() && sfx_Synth) sfx_Thrust = EngineSound::PropellerBank();
    numSFX = static_cast<int>(sfx_Thrust.size());
    audioSource = EngineSound::MakeSources(node(), sfx_Thrust);
}

// 1 - 3u^2 + 2u^3 on 0..1 of thrustVel_Max, then 0: half the static thrust at half the speed.
void SimplePropEngine::SetCurves() {
    thrustVsVelocityCurve.SetKeys({CurveKey(0.0f, 1.0f), CurveKey(1.0f, 0.0f)});
}

void SimplePropEngine::onPhysicsStep() {
    const float x = useAIInput ? inputAI : EngineSound::ThrottleFromChannel(inputChannel);
    // Runs before the body check, so spin and sound follow the throttle even without a body. From
    // 0 with a full command the value is about 0.01 after one step and 0.63 after 100.
    inputLowPass = inputLowPass * lpGain1 + x * lpGain2;

    RigidBody* body = rb.get();
    if (!body) return;
    const Vec3 wind = fe ? fe->wind : Vec3{};
    const float airspeed = (body->velocity() - wind).Length();
    const float k = thrustVsVelocityCurve.Evaluate(airspeed / thrustVel_Max);
    // The smoothed throttle enters twice, hence the square: at rest with 1150 N and half throttle
    // this is 1150 x 0.5 x 0.5 = 287.5 N.
    thrust_ = thrustForce_Max * inputLowPass * (k * inputLowPass);
    const Vec3 forward = node().forward();
    const Vec3 at = node().position();
    body->AddForceAtPosition(forward * thrust_, at);
    if (thrustForce_Max != 0.0f)
        DebugDraw::Ray(scene(), at, forward * (thrust_ / thrustForce_Max), kThrustLine);
}

void SimplePropEngine::onFrame() {
    // The turn is about the node's own forward axis, so the thrust direction, read from the same
    // node, is not disturbed. deltaTime serves only as the pause test and does not scale the step.
    if (SceneNode* s = spinner.get(); s && scene().time().deltaTime > 0.0f)
        s->SetLocalRotation(s->localRotation() *
                            Quat::AngleAxis(kSpinPerFrame * inputLowPass, Vec3::Forward()));
    EngineSound::CrossFade(audioSource, inputLowPass, 0.1f + 0.9f * inputLowPass);
}

void SimplePropEngine::Reflect(Reflection<SimplePropEngine>& r) {
    ALOFT_COMPUTED(r, rb);
    ALOFT_COMPUTED(r, spinner);
    ALOFT_FIELD(r, inputChannel).Range(1, 6);
    ALOFT_FIELD(r, thrustForce_Max);
    ALOFT_FIELD(r, thrustVel_Max).Range(0.001, 1e5);  // m/s; 0 would divide by zero
    ALOFT_COMPUTED(r, thrustVsVelocityCurve);
    ALOFT_FIELD(r, sfx_Thrust);
    ALOFT_COMPUTED(r, audioSource);
    ALOFT_COMPUTED(r, fe);
    ALOFT_COMPUTED(r, inputLowPass);
    ALOFT_COMPUTED(r, numSFX);
    ALOFT_FIELD(r, useAIInput);
    ALOFT_FIELD(r, inputAI);
    ALOFT_FIELD(r, sfx_Synth);
    ALOFT_STATE(r, thrust);
}

ALOFT_COMPONENT(SimplePropEngine)

}  // namespace aloft
