/*
 * Turns a body's vertical speed into the variometer's sound. onStart looks for the body and starts
 * a looping source at volume 0. onFrame then changes only that source's pitch and volume, so beeps
 * are cut by the volume while the tone keeps running underneath. Without a body or a source,
 * onFrame returns early.
 */
#include "instruments/Vario.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

constexpr float kToneSeconds = 1.0f;
constexpr float kClimbBeepRateOffset = 0.9f;  // m/s added to the climb for the beep rate

}  // namespace

// The clip is made on the first call and shared by every caller, so changing its samples would
// alter them all. One second of 700 Hz is 700 whole cycles, which lets the loop join smoothly.
const std::shared_ptr<AudioClip>& Vario::DefaultTone() {
    static const std::shared_ptr<AudioClip> tone = [] {
        auto clip = std::make_shared<AudioClip>();
        const int rate = AudioClip::kDefaultSampleRate;
        clip->samples = ClipSynth::Tone(kDefaultToneHz, kToneSeconds, ClipSynth::Shape::Sine, rate);
        clip->sampleRate = rate;
        clip->source = Json{{"tone", {{"frequency", kDefaultToneHz}, {"seconds", kToneSeconds}}}};
        return clip;
    }();
    return tone;
}

AudioSource* Vario::audioSource() const {
    return audioSource_.get();
}

void Vario::onStart() {
    rb_ = node().GetComponentInParent<RigidBody>();
    if (!rb_.get())
        Log::Warning(Str() << "Vario on '" << node().Path()
                           << "': no RigidBody on its object or above it; it stays silent");
    if (!waveSFX) waveSFX = DefaultTone();
    AudioSource& source = node().AddComponent<AudioSource>();
    source.playOnAwake = false;
    // Set before Play, which starts nothing without a clip.
    source.clip = waveSFX;
    source.loop = true;
    source.SetVolume(0.0f);
    source.Play();
    audioSource_ = &source;
}

void Vario::onFrame() {
    const RigidBody* rb = rb_.get();
    AudioSource* source = audioSource_.get();
    if (!rb || !source) return;
    // Not std::clamp: a scene whose limits cross gets the upper one, not undefined behaviour.
    vSpd_In_ = std::min(std::max(rb->velocity().y, min), max);
    // With the defaults, a climb of 1.1 m/s gives pitch 1.1, while 0.1 m/s or a sink is raised to
    // the floor of 0.25.
    source->SetPitch(std::max(beepPitchOffset + vSpd_In_ * beepPitchGain, pitchFloor));

    const float now = static_cast<float>(scene().time().time);
    if (vSpd_In_ >= -deadZone && vSpd_In_ <= 0.0f) {
        // Primes the gate so that the first switch of the next climb turns the tone on.
        prevState_ = true;
        vol_ = 0.0f;
    } else if (vSpd_In_ > 0.0f) {
        // freqGain 0 makes the half-period infinite: the beeps hold their last gate.
        const float halfPeriod = 1.0f / ((vSpd_In_ + kClimbBeepRateOffset) * freqGain);
        // At 1.1 m/s and freqGain 1 the half-period is 1 / 2 = 0.5 s, so the tone is on for half a
        // second, then off for half.
        if (now - prevChopTime_ >= halfPeriod) {
            vol_ = prevState_ ? 1.0f : 0.0f;
            prevState_ = !prevState_;
            prevChopTime_ = now;
        }
    } else {
        prevState_ = true;
        vol_ = vSpd_In_ <= min ? 0.0f : 1.0f;
    }
    source->SetVolume(vol_ * volumeGain);
}

void Vario::Reflect(Reflection<Vario>& r) {
    ALOFT_STATE(r, rb);
    ALOFT_FIELD(r, volumeGain).Range(0, 1);
    ALOFT_STATE(r, vSpd_In);
    ALOFT_FIELD(r, min);
    ALOFT_FIELD(r, max);
    ALOFT_FIELD(r, deadZone);
    ALOFT_FIELD(r, waveSFX);
    ALOFT_STATE(r, audioSource);
    ALOFT_FIELD(r, beepPitchGain);
    ALOFT_FIELD(r, beepPitchOffset);
    ALOFT_FIELD(r, chopInterval);
    ALOFT_FIELD(r, freqGain);
    ALOFT_STATE(r, vol);
    ALOFT_STATE(r, prevChopTime);
    ALOFT_STATE(r, prevState);
    ALOFT_FIELD(r, pitchFloor).Range(0.01, 16);
}

ALOFT_COMPONENT(Vario)

}  // namespace aloft
