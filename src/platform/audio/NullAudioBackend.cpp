/*
 * Records what it is given without playing it, keeping the latest listener and voices plus running
 * totals of submits and seconds.
 */
#include "platform/audio/NullAudioBackend.h"

namespace aloft {

void NullAudioBackend::Submit(const Listener& listener, const std::vector<Voice>& voices,
                              double seconds) {
    listener_ = listener;
    voices_ = voices;
    ++submits_;
    seconds_ += seconds;
}

// The pointer refers into voices_, so it must not be kept past the next Submit.
const AudioBackend::Voice* NullAudioBackend::Find(uint64_t id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

int NullAudioBackend::audibleCount() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.playing && v.gain > 0.0f) ++n;
    return n;
}

}  // namespace aloft
