#pragma once

#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/scene/SceneService.h"

namespace aloft {

// Sound for one scene. At the end of every frame (OnFrameEnd, after every onFrame and
// onLateFrame, so a frame's volume and pitch are heard in that frame) it advances every active
// AudioSource by the frame's unscaled time, works out gain and pan from the listener, and
// hands the voices to its NullAudioBackend (kept for tests), to the process's output backend
// when the driver set one, and to the AudioRecorder when it records.
class AudioSystem : public SceneService {
public:
    // The windowed driver's device backend (OpenALBackend); null for none. Not owned.
    static void SetOutput(AudioBackend* backend);
    static AudioBackend* output();

    // Inverse distance, clamped, rolloff 1 (maxDistance below minDistance counts as minDistance).
    static float DistanceGain(float distance, float minDistance, float maxDistance);

    void OnFrameEnd(Scene& scene) override;

    // What the last frame handed to the backends.
    const NullAudioBackend& mirror() const { return mirror_; }

private:
    float MasterVolume();

    NullAudioBackend mirror_;
    std::vector<AudioBackend::Voice> voices_;
    float lastMaster_ = 1.0f;
    bool warnedMaster_ = false;
};

}  // namespace aloft
