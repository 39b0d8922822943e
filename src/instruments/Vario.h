#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class AudioClip;
class AudioSource;
class RigidBody;

// The audible variometer: a looped tone whose pitch follows the body's vertical speed, chopped
// into beeps in a climb ((v + 0.9) x freqGain / 2 beeps a second), held steady in a sink beyond
// the dead zone, silent in the dead zone (-deadZone..0) and at or beyond the sink limit `min`.
// It reads the raw vertical speed of the body on its object or above it, every frame.
//
// The pitch is beepPitchOffset + v x beepPitchGain, but never below `pitchFloor`: a hard sink
// with a small offset would otherwise stop the tone (a rate of 0 or below plays nothing) while
// its gate says it sounds. Without an authored clip it plays a synthesised 700 Hz sine.
class Vario : public Component {
public:
    static constexpr float kDefaultToneHz = 700.0f;  // the synthesised tone at pitch 1

    float volumeGain = 0.5f;             // volume of a sounding tone, 0..1
    float min = -5.0f;                   // m/s, lower clamp of the vertical speed
    float max = 10.0f;                   // m/s, upper clamp
    float deadZone = 1.0f;               // m/s of sink that stays silent
    std::shared_ptr<AudioClip> waveSFX;  // the tone; none: the synthesised sine
    float beepPitchGain = 1.0f;          // pitch per m/s
    float beepPitchOffset = 0.0f;        // pitch at 0 m/s
    float chopInterval = 0.2f;           // s; kept for scenes, the beep rate follows the climb
    float freqGain = 1.0f;               // scales the beep rate
    float pitchFloor = 0.25f;            // lowest pitch played (a floor a pilot still hears)

    float vSpd_In() const { return vSpd_In_; }
    float vol() const { return vol_; }
    bool prevState() const { return prevState_; }
    AudioSource* audioSource() const;

    void onStart() override;
    void onFrame() override;

    // The synthesised tone, made once and shared.
    static const std::shared_ptr<AudioClip>& DefaultTone();

    static void Reflect(Reflection<Vario>& r);

private:
    Handle<RigidBody> rb_;
    float vSpd_In_ = 0.0f;  // m/s, this frame's clamped vertical speed
    Handle<AudioSource> audioSource_;
    float vol_ = 0.0f;           // gate, 0 or 1
    float prevChopTime_ = 0.0f;  // s, last switch of the climb beeps
    bool prevState_ = false;     // true: the next switch turns the tone on
};

}  // namespace aloft
