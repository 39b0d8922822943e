#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace aloft {

// Plays the voices on the default sound device through OpenAL Soft, for the windowed
// program. Gain and pan come worked out from the AudioSystem, so OpenAL's own distance
// model is off (rolloff 0, sources placed relative to the listener along their direction,
// blended towards straight ahead by the spatial blend) and there is no Doppler shift. The
// device keeps its own play position; it is set from the source's only when the source
// jumps (Play, Stop, seek, new clip). A pitch of 0 or below pauses the device's source.
class OpenALBackend : public AudioBackend {
public:
    // Opens the default device. When there is none (no sound server; ALSOFT_DRIVERS=null
    // gives a silent one) it says so in one info line and returns a NullAudioBackend.
    static std::unique_ptr<AudioBackend> Create();
    ~OpenALBackend() override;
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    void Submit(const Listener& listener, const std::vector<Voice>& voices,
                double seconds) override;

    int sourceCount() const;   // device sources in use, one per submitted voice
    int bufferCount() const;   // clips uploaded
    int playingCount() const;  // device sources in the playing state

private:
    struct Impl;
    explicit OpenALBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace aloft
