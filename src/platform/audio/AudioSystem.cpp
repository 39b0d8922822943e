/*
 * Turns the scene's AudioSource components into one list of voices per frame. OnFrameEnd settles
 * the master volume and the listener first, then advances each source and works out its gain and
 * pan from them, and last gives the same list to the mirror, the output backend and the recorder.
 * The output pointer is shared by all instances, while the voice list and the last good master
 * volume belong to each one.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

AudioBackend* gOutput = nullptr;

}  // namespace

void AudioSystem::SetOutput(AudioBackend* backend) {
    gOutput = backend;
}

AudioBackend* AudioSystem::output() {
    return gOutput;
}

float AudioSystem::DistanceGain(float distance, float minDistance, float maxDistance) {
    const float lo = std::max(minDistance, AudioSource::kMinDistanceFloor);
    const float hi = std::max(maxDistance, lo);
    // A NaN distance counts as lo and so gives full gain. With distances 1 and 500, d = 4 gives 1
    // / (1 + 3) = 0.25.
    const float d = std::clamp(std::isnan(distance) ? lo : distance, lo, hi);
    return lo / (lo + (d - lo));
}

float AudioSystem::MasterVolume() {
    float v = AudioListener::volume;
    if (std::isnan(v)) {
        if (!warnedMaster_) Log::Warning("AudioListener::volume is NaN; the last volume is kept");
        warnedMaster_ = true;
        return lastMaster_;
    }
    lastMaster_ = std::clamp(v, 0.0f, 1.0f);
    return lastMaster_;
}

void AudioSystem::OnFrameEnd(Scene& scene) {
    // A negative or NaN frame time becomes 0, since max keeps its first argument when the
    // comparison is false.
    const double seconds = std::max(0.0f, scene.time().unscaledDeltaTime);
    AudioBackend::Listener listener;
    listener.masterVolume = MasterVolume();
    std::vector<AudioListener*> listeners = scene.FindComponents<AudioListener>();
    if (!listeners.empty()) {
        listener.position = listeners.front()->node().position();
        listener.rotation = listeners.front()->node().rotation();
    }
    const Quat toListener = Quat::Inverse(listener.rotation);

    voices_.clear();
    for (AudioSource* source : scene.FindComponents<AudioSource>()) {
        AudioBackend::Voice v;
        v.id = source->voiceId();
        // Must run before the state is read below: it may stop and rewind the source, after which
        // only v.startFrame tells where this frame's sound began.
        source->Advance(seconds, v.startFrame, v.frames);
        v.clip = source->clip;
        v.loop = source->loop;
        v.playing =
            source->isPlaying() || v.frames > 0.0;  // a clip that ended this frame plays its tail
        v.volume = source->volume();
        v.pitch = source->pitch();
        v.spatialBlend = source->spatialBlend();
        v.restarts = source->restarts();
        Vec3 offset = source->node().position() - listener.position;
        v.distance = offset.Length();
        v.direction = (toListener * offset).Normalized();
        v.pan = v.spatialBlend * v.direction.x;
        const float attenuation =
            DistanceGain(v.distance, source->minDistance(), source->maxDistance());
        // Blend 0 ignores distance; an attenuation of 0.25 at blend 0.5 gives 1 - 0.75 * 0.5 =
        // 0.625.
        const float spatial = 1.0f + (attenuation - 1.0f) * v.spatialBlend;
        const bool audible = v.playing && v.clip && v.pitch > 0.0f;
        v.gain = audible ? v.volume * spatial * listener.masterVolume : 0.0f;
        voices_.push_back(std::move(v));
    }

    mirror_.Submit(listener, voices_, seconds);
    if (gOutput) gOutput->Submit(listener, voices_, seconds);
    if (AudioRecorder::recording()) AudioRecorder::Render(voices_, seconds);
}

}  // namespace aloft
