#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Plays a clip at its node. The AudioSystem advances the play position once a frame on the
// unscaled clock (sound goes on while the game is paused; the master volume mutes it), and
// hands the source to the sound backends.
//
// Values are checked where they enter: a NaN is ignored (one warning per source), the others
// are clamped. A pitch of 0 or below holds the play position and is silent; the source still
// counts as playing and goes on from the same point once the pitch is positive again.
// Distance: inverse distance, clamped, with a rolloff of 1:
//   gain = minDistance / (minDistance + (clamp(d, minDistance, maxDistance) - minDistance)),
// so 1 within minDistance, minDistance/d between, and the value at maxDistance beyond it; the
// spatial blend mixes gain 1 and no pan (0, 2D) with that gain and a pan (1, 3D).
class AudioSource : public Component {
public:
    static constexpr float kMaxPitch = 16.0f;           // playback-rate factor, either sign
    static constexpr float kMinDistanceFloor = 0.01f;   // m, for both distances
    static constexpr float kMaxDistanceCeiling = 1e6f;  // m

    std::shared_ptr<AudioClip>
        clip;  // a clips asset by name, or inline: {"tone": {"frequency": 440}}
    bool loop = false;
    bool playOnAwake = true;  // Play at onStart (unless already playing)

    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // 1 = as recorded, 2 = an octave up; -16..16
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);  // 0 = 2D .. 1 = fully positional
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float metres);  // full loudness up to here
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float metres);  // no further fading beyond; at least minDistance when used
    // Play position in seconds of the clip.
    double time() const { return time_; }
    void SetTime(double seconds);  // clamped to the clip; a seek

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // Resumes a paused source, restarts a playing one from the beginning, and starts a stopped
    // one from its time (0 unless sought). Without a clip nothing plays (one warning).
    void Play();
    // Stops and rewinds.
    void Stop();
    // Holds the play position; Play or UnPause goes on from there.
    void Pause();
    void UnPause();

    void onStart() override;

    // The sound backends' name for this source: unique for the life of the process.
    uint64_t voiceId() const;
    // Grows on every jump of the play position (a Play from the start, Stop, seek, new clip).
    uint32_t restarts() const { return restarts_; }
    // The AudioSystem's step, once a frame: the clip position at the start of the frame and the
    // clip frames played during it (0 when stopped, paused or at a pitch <= 0). A clip that
    // does not loop stops and rewinds at its end.
    void Advance(double seconds, double& startFrame, double& frames);

    static void Reflect(Reflection<AudioSource>& r);

private:
    bool Accept(float value, const char* what);  // false (and a warning, once) for NaN
    void NoteClipChange();

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    double time_ = 0.0;
    bool playing_ = false;
    bool paused_ = false;
    bool warned_ = false;
    uint32_t restarts_ = 0;
    const AudioClip* lastClip_ = nullptr;
};

}  // namespace aloft
