#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace aloft {

// Plays nothing and keeps what it was last given, for tests and for machines with no sound
// device: which sources play, at which gain and pitch.
class NullAudioBackend : public AudioBackend {
public:
    void Submit(const Listener& listener, const std::vector<Voice>& voices,
                double seconds) override;

    const Listener& listener() const { return listener_; }
    const std::vector<Voice>& voices() const { return voices_; }
    // The voice of a source (AudioSource::voiceId()), or null when it was not submitted.
    const Voice* Find(uint64_t id) const;
    // Voices playing with a gain above 0.
    int audibleCount() const;
    long long submitCount() const { return submits_; }
    double seconds() const { return seconds_; }  // total of every submitted frame

private:
    Listener listener_;
    std::vector<Voice> voices_;
    long long submits_ = 0;
    double seconds_ = 0.0;
};

}  // namespace aloft
