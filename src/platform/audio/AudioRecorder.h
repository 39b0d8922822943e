#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace aloft {

// Records the sound of a run to a 16-bit WAV file (the headless --audio-out). Every frame
// the AudioSystem renders its voices into it through an AudioMixer: frame time x sample rate
// frames, the fraction carried to the next frame, so a run of S seconds gives round(S x rate)
// frames whatever the frame rate. The software mixer is used rather than an
// audio device's loopback so recordings are the same on every machine and need no device.
// One recording at a time, fed by the one running scene.
class AudioRecorder {
public:
    // Creates the file at once (so a bad path fails before the run); throws std::runtime_error
    // when it cannot. A recording already running is dropped.
    static void Start(const std::string& path, int sampleRate = 44100, int channels = 2);
    // Completes the file's header and closes it; throws std::runtime_error when the file could
    // not be written. Nothing happens when not recording.
    static void Finish();
    static bool recording();
    // Frames rendered so far.
    static long long frames();

    // Called by the AudioSystem once a frame.
    static void Render(const std::vector<AudioBackend::Voice>& voices, double seconds);
};

}  // namespace aloft
