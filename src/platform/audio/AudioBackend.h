#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

namespace aloft {

class AudioClip;

// Where the sound of a frame goes. The AudioSystem works out every voice's gain and pan and
// advances the play positions itself, so that every backend (silent, mixer, device) hears the
// same thing and a run's numbers do not depend on the device.
class AudioBackend {
public:
    // The listener of the frame: the first active AudioListener, or the world origin.
    struct Listener {
        Vec3 position;
        Quat rotation;
        float masterVolume = 1.0f;  // AudioListener::volume as used (clamped 0..1)
    };

    // One active AudioSource as heard this frame.
    struct Voice {
        uint64_t id = 0;  // the source's, stable for its life and never reused
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        bool playing = false;  // started and not stopped or paused (also while pitch <= 0)
        float volume = 1.0f;   // as set on the source
        float pitch = 1.0f;    // as set on the source; <= 0 holds the play position, silent
        float spatialBlend = 0.0f;
        float distance = 0.0f;  // metres from the listener
        float gain = 0.0f;  // what is heard: volume x distance attenuation x master, 0 when silent
        float pan = 0.0f;   // -1 left .. 1 right, already scaled by the spatial blend
        Vec3 direction;  // towards the source in the listener's frame (x right, z forward), unit or
                         // 0
        double startFrame = 0.0;  // clip position at the start of the frame, in clip frames
        double frames = 0.0;      // clip frames played during the frame (0 when not advancing)
        uint32_t restarts = 0;    // grows on every Play from the start, Stop, seek or clip change
    };

    virtual ~AudioBackend() = default;
    // Once a frame, after the frame's hooks: every active source in scene order and the length
    // of the frame in seconds. A source missing from the list is gone (stopped, hidden or
    // destroyed).
    virtual void Submit(const Listener& listener, const std::vector<Voice>& voices,
                        double seconds) = 0;
};

}  // namespace aloft
