/*
 * Gives a sound's length and reads it at fractional positions, interpolating between samples.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

namespace aloft {

double AudioClip::length() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}

float AudioClip::SampleAt(double frame, bool loop) const {
    const size_t n = samples.size();
    if (n == 0 || !std::isfinite(frame)) return 0.0f;
    const double count = static_cast<double>(n);
    if (loop) {
        frame = std::fmod(frame, count);
        if (frame < 0.0) frame += count;
    } else if (frame < 0.0 || frame >= count) {
        return 0.0f;
    }
    size_t i = static_cast<size_t>(frame);
    if (i >= n) i = n - 1;  // fmod can round up to count
    const float f = static_cast<float>(frame - static_cast<double>(i));
    const float a = samples[i];
    // After the last sample a loop blends into the first and a single play fades to 0: with
    // samples 0.2 and 0.6, frame 1.5 reads 0.4 looped and 0.3 otherwise.
    const float b = i + 1 < n ? samples[i + 1] : (loop ? samples[0] : 0.0f);
    return a + (b - a) * f;
}

}  // namespace aloft
