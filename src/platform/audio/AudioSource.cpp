/*
 * Holds the settings and play position of one sound. Its methods move it between stopped, playing
 * and paused, and Advance steps the position and reports the clip frames covered. restarts_ counts
 * starts, stops, seeks and clip changes, but not a resume or a loop wrapping round.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

// Called before each clamp, since std::clamp cannot bound a NaN. warned_ is shared with Play, so a
// source logs one warning in all, whichever cause comes first.
bool AudioSource::Accept(float value, const char* what) {
    if (!std::isnan(value)) return true;
    if (!warned_)
        Log::Warning(Str() << "AudioSource on '" << node().Path() << "': ignored a NaN " << what);
    warned_ = true;
    return false;
}

void AudioSource::SetVolume(float v) {
    if (Accept(v, "volume")) volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float p) {
    if (Accept(p, "pitch")) pitch_ = std::clamp(p, -kMaxPitch, kMaxPitch);
}

void AudioSource::SetSpatialBlend(float b) {
    if (Accept(b, "spatial blend")) spatialBlend_ = std::clamp(b, 0.0f, 1.0f);
}

void AudioSource::SetMinDistance(float m) {
    if (Accept(m, "minimum distance"))
        minDistance_ = std::clamp(m, kMinDistanceFloor, kMaxDistanceCeiling);
}

void AudioSource::SetMaxDistance(float m) {
    if (Accept(m, "maximum distance"))
        maxDistance_ = std::clamp(m, kMinDistanceFloor, kMaxDistanceCeiling);
}

void AudioSource::SetTime(double seconds) {
    if (!Accept(static_cast<float>(seconds), "time")) return;
    double end = clip ? clip->length() : 0.0;
    time_ = std::max(0.0, seconds);
    // The last frame's start, so a seek to the end still reads a sample.
    if (clip) time_ = std::min(time_, std::max(0.0, end - 1.0 / clip->sampleRate));
    ++restarts_;
}

void AudioSource::Play() {
    if (paused_) {
        UnPause();
        return;
    }
    if (!clip) {
        if (!warned_)
            Log::Warning(Str() << "AudioSource on '" << node().Path() << "': Play without a clip");
        warned_ = true;
        return;
    }
    // Play on a sounding source rewinds it, but a stopped one keeps time_, so it starts from an
    // earlier SetTime.
    if (playing_) time_ = 0.0;
    playing_ = true;
    ++restarts_;
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    time_ = 0.0;
    ++restarts_;
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

void AudioSource::onStart() {
    // Leaves a source that was already started alone, because Play would rewind it.
    if (playOnAwake && clip && !playing_ && !paused_) Play();
}

// The slot fills the upper 32 bits and the generation the lower: slot 3, generation 2 gives
// 12884901890.
uint64_t AudioSource::voiceId() const {
    return uint64_t(objectSlot()) << 32 | objectGeneration();
}

void AudioSource::NoteClipChange() {
    // clip is assigned directly, so a change is noticed only here, at the next Advance. A playing
    // source carries on in the new clip at the same time, if that clip is long enough.
    if (clip.get() == lastClip_) return;
    lastClip_ = clip.get();
    ++restarts_;
    if (!clip) {
        playing_ = paused_ = false;
        time_ = 0.0;
    } else if (time_ >= clip->length()) {
        time_ = 0.0;
    }
}

void AudioSource::Advance(double seconds, double& startFrame, double& frames) {
    NoteClipChange();
    startFrame = clip ? time_ * clip->sampleRate : 0.0;
    frames = 0.0;
    if (!playing_ || !clip || clip->samples.empty() || pitch_ <= 0.0f || !(seconds > 0.0)) return;
    // Pitch 2 over 0.02 s moves 0.04 s, or 1764 frames at 44100 Hz. The frame count is not cut at
    // the clip's end, where AudioClip::SampleAt wraps or gives 0.
    const double advance = seconds * pitch_;
    frames = advance * clip->sampleRate;
    time_ += advance;
    const double end = clip->length();
    if (time_ < end) return;
    if (loop) {
        // Keeps the overshoot: 1.03 s in a 1 s clip goes on at 0.03 s.
        time_ = std::fmod(time_, end);
    } else {
        playing_ = false;
        time_ = 0.0;
    }
}

void AudioSource::Reflect(Reflection<AudioSource>& r) {
    ALOFT_FIELD(r, clip);
    ALOFT_FIELD(r, loop);
    ALOFT_FIELD(r, playOnAwake);
    ALOFT_PROPERTY(r, volume, SetVolume);
    ALOFT_PROPERTY(r, pitch, SetPitch);
    ALOFT_PROPERTY(r, spatialBlend, SetSpatialBlend);
    ALOFT_PROPERTY(r, minDistance, SetMinDistance);
    ALOFT_PROPERTY(r, maxDistance, SetMaxDistance);
    ALOFT_PROPERTY(r, time, SetTime);
    r.State("isPlaying", &AudioSource::playing_);
    r.State("isPaused", &AudioSource::paused_);
    ALOFT_OPERATION(r, Play);
    ALOFT_OPERATION(r, Stop);
    ALOFT_OPERATION(r, Pause);
    ALOFT_OPERATION(r, UnPause);
    ALOFT_OPERATION(r, SetVolume);
    ALOFT_OPERATION(r, SetPitch);
}

ALOFT_COMPONENT(AudioSource)

}  // namespace aloft
