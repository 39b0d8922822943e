/*
 * Runs a wheel's hinge motor as an engine with gears, a brake and sound. Each frame goes one way:
 * gear keys and channel give ratio and throttle, the hinge's speed times the ratio gives engine
 * speed, and that gives the torque, the motor force and the sound mix. onStart must come first,
 * since it finds the hinge, folds the final drive into gearRatio and builds the torque curve and
 * the sources.
 */
#include "systems/SimpleMotor.h"

#include <algorithm>
#include <cmath>

#include "input/InputManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "systems/EngineSound.h"

namespace aloft {

// Each call makes new clips. With SFX's pitch, the three notes at their own centres, 0, half and
// full engine speed, come out at 35 x 0.68 = 23.8 Hz, 70 x 0.86 = 60.2 Hz and 140 x 1.4 = 196 Hz.
std::vector<std::shared_ptr<AudioClip>> SimpleMotor::SynthesisedBank() {
    // Firing frequencies an octave apart, brighter as they rise; the pitch of each follows the
    // engine speed across its window.
    struct Voice {
        float frequency;
        std::vector<float> harmonics;
    };
    const Voice voices[] = {{35.0f, {1.0f, 0.6f, 0.3f, 0.15f}},
                            {70.0f, {1.0f, 0.7f, 0.45f, 0.3f, 0.15f}},
                            {140.0f, {1.0f, 0.8f, 0.6f, 0.45f, 0.3f, 0.2f}}};
    std::vector<std::shared_ptr<AudioClip>> bank;
    uint64_t seed = 11;
    for (const Voice& v : voices) {
        auto clip = std::make_shared<AudioClip>();
        clip->samples = ClipSynth::Engine(v.frequency, v.harmonics, 1.0f, 0.15f, seed++,
                                          AudioClip::kDefaultSampleRate);
        bank.push_back(std::move(clip));
    }
    return bank;
}

void SimpleMotor::onStart() {
    // From here on gearRatio is the overall ratio: the default 1.25 becomes 5.625. A second run
    // would multiply it again.
    gearRatio *= finalDriveRatio;
    rb = node().GetComponent<RigidBody>();
    if (rb) rb->SetMaxAngularVelocity(kMaxSpin);
    hj = node().GetComponent<HingeJoint>();
    if (hj) {
        jm = hj->motor;
        // Kept apart because braking overwrites jm.freeSpin; onFrame puts this value back when the
        // engine drives.
        freeSpin_ = jm.freeSpin;
        hj->useMotor = true;
    } else {
        Log::Warning(Str() << "SimpleMotor on '" << node().Path()
                           << "': no HingeJoint on its node; it drives nothing");
    }
    jm.targetVelocity = reverse ? -tVel : tVel;
    SetUPSFX();
    SetCurves();
}

void SimpleMotor::SetUPSFX() {
    if (!playSFX) return;
    // Filled before the count and the sources are taken, so all three have the same size and
    // order.
    if (sfx_Thrust.empty()) sfx_Thrust = SynthesisedBank();
    numSFX = static_cast<int>(sfx_Thrust.size());
    audioSource = EngineSound::MakeSources(node(), sfx_Thrust);
}

void SimpleMotor::SetCurves() {
    // With the default maxRPM of 7000 the share is 0.7 at standstill, 1 at 4900 rev/min and 0 at
    // 7000.
    torqueVsRPM =
        Curve({CurveKey(0.0f, 0.7f, 0.0f, 0.5f), CurveKey(0.7f, 1.0f), CurveKey(1.0f, 0.0f)});
}

float SimpleMotor::Torque(float rpm, float smoothedThrottle) const {
    // The braking torque depends on neither speed nor throttle.
    if (smoothedThrottle < minThrottle) return engineBrakingCoeff;
    return torqueVsRPM.Evaluate(rpm / std::max(maxRPM, kMinRPM)) * maxTorque * smoothedThrottle;
}

void SimpleMotor::onFrame() {
    const Input& in = scene().input();
    // Every tap counts, two in one frame included.
    for (int n = in.GetKeyPresses("A"); n > 0; --n) gearRatio *= 0.8f;
    for (int n = in.GetKeyPresses("D"); n > 0; --n) gearRatio /= 0.8f;
    // The gearbox has ends: taps past them (or a ratio a timeline set) stay at the last gear.
    gearRatio =
        std::clamp(gearRatio, kMinGearRatio * finalDriveRatio, kMaxGearRatio * finalDriveRatio);
    // Clamped, so a channel beyond +-1 cannot ask for more than full throttle.
    const float x = std::clamp((InputManager::ReadChannel(channel) + 1.0f) * 0.5f, 0.0f, 1.0f);
    // After full throttle a zero command leaves 0.7^9 = 0.04 on the ninth frame, the first below
    // minThrottle, and braking begins.
    throttle = throttle * lpGain1 + x * lpGain2;
    const float wheelRPM = hj ? hj->velocity() * dpsToRpm : 0.0f;
    engineRPM = wheelRPM * gearRatio;
    if (logRPM) Log::Debug(Str() << "  erpm" << engineRPM << "  wheelrpm" << wheelRPM);
    const float torque = Torque(engineRPM, throttle);
    if (throttle >= minThrottle) {
        engineTorqueDir = 1.0f;
        jm.targetVelocity = reverse ? -tVel : tVel;
        jm.freeSpin = freeSpin_;
    } else {
        engineTorqueDir = engineRPM < 0.0f ? 1.0f : -1.0f;
        // Against the turning: the motor holds the wheel towards standstill with this force.
        jm.targetVelocity = 0.0f;
        jm.freeSpin = false;
    }
    // At the defaults, peak torque at full throttle gives 500 x 5.625 = 2812.5, and braking 1 x
    // 5.625.
    jm.force = torque * gearRatio;
    // The whole motor is replaced, so a change made to the hinge's own motor elsewhere lasts only
    // until the next frame.
    if (hj) hj->motor = jm;
    if (playSFX) SFX();
}

// With three clips at 5250 of 7000 rev/min, r is 0.75 and c is 1.5: clips 1 and 2 weigh 0.5 each,
// clip 0 is silent, loudness is 0.606, and both sound at volume 0.303 and pitch 1.085.
void SimpleMotor::SFX() {
    if (numSFX == 0) return;
    const float r = std::clamp(engineRPM / std::max(maxRPM, kMinRPM), 0.0f, 1.0f);
    const float c = r * static_cast<float>(numSFX - 1);
    const float loudness = 0.1f + 0.9f * r * r;
    for (int i = 0; i < numSFX; ++i) {
        AudioSource* source = audioSource[static_cast<size_t>(i)].get();
        if (!source) continue;
        const float weight = 1.0f - std::fabs(c - static_cast<float>(i));
        // Sources outside the window fall silent, so a jump in speed leaves none sounding.
        source->SetVolume(weight > 0.0f ? loudness * weight : 0.0f);
        // A weight of exactly 0 still sets the pitch, though the source is silent; those further
        // out keep their last one.
        if (weight >= 0.0f) source->SetPitch(0.6f + 0.8f * loudness);
    }
}

void SimpleMotor::Reflect(Reflection<SimpleMotor>& r) {
    ALOFT_COMPUTED(r, rb);
    ALOFT_FIELD(r, playSFX);
    // At most 1e5 N·m through an overall ratio of at most 450: the motor force stays finite.
    ALOFT_FIELD(r, maxTorque).Range(0.0, 100000.0);
    ALOFT_FIELD(r, maxRPM).Range(1.0, 100000.0);   // kMinRPM up
    // Bounds the authored ratio, before onStart multiplies in the final drive.
    ALOFT_FIELD(r, gearRatio).Range(0.01, 100.0);  // kMinGearRatio..kMaxGearRatio
    ALOFT_FIELD(r, engineBrakingCoeff).Range(0.0, 100000.0);
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, inputKey);
    ALOFT_FIELD(r, logRPM);
    ALOFT_COMPUTED(r, hj);
    ALOFT_COMPUTED(r, jm);
    ALOFT_FIELD(r, sfx_Thrust);
    ALOFT_COMPUTED(r, audioSource);
    ALOFT_COMPUTED(r, numSFX);
    ALOFT_COMPUTED(r, torqueVsRPM);
    ALOFT_COMPUTED(r, engineRPM);
    ALOFT_COMPUTED(r, engineTorqueDir);
    ALOFT_COMPUTED(r, throttle);
    ALOFT_STATE(r, freeSpin);
}

ALOFT_COMPONENT(SimpleMotor)

}  // namespace aloft
