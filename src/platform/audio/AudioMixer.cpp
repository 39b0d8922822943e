/*
 * Sums voices into blocks of float samples, gliding each voice from its gains in the previous
 * block to its new ones. Render keeps those gains by voice id, so successive blocks must go
 * through the same mixer in order.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioClip.h"

namespace aloft {

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(channels == 1 ? 1 : 2) {}

// At pan -1 theta is 0, giving left 1.41 and right 0; at pan 1 it is the reverse.
void AudioMixer::PanGains(float pan, float& left, float& right) {
    const double theta =
        (std::clamp(static_cast<double>(pan), -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    left = static_cast<float>(std::numbers::sqrt2 * std::cos(theta));
    right = static_cast<float>(std::numbers::sqrt2 * std::sin(theta));
    // Exactly 1 at the centre, so a 2D voice is not changed by rounding.
    if (pan == 0.0f) left = right = 1.0f;
}

void AudioMixer::Render(const std::vector<AudioBackend::Voice>& voices, int count,
                        std::vector<float>& out) {
    const size_t base = out.size();
    const size_t channels = static_cast<size_t>(channels_);
    out.resize(base + static_cast<size_t>(std::max(0, count)) * channels, 0.0f);
    std::unordered_map<uint64_t, std::array<float, 2>> next;
    // Returns before lastGains_ is replaced, so an empty block does not lose the gains.
    if (count <= 0) return;
    for (const AudioBackend::Voice& v : voices) {
        if (!v.playing || !v.clip || v.clip->samples.empty()) continue;
        std::array<float, 2> target;
        if (channels_ == 1) {
            target = {v.gain, v.gain};
        } else {
            PanGains(v.pan, target[0], target[1]);
            target[0] *= v.gain;
            target[1] *= v.gain;
        }
        auto last = lastGains_.find(v.id);
        const std::array<float, 2> from = last == lastGains_.end() ? target : last->second;
        next[v.id] = target;
        if (v.frames <= 0.0) {
            next[v.id] = {0.0f, 0.0f};  // held (pitch <= 0): silent now, fades in when it moves
            continue;
        }
        // The silent gains are already in next, so only the reading of samples is skipped.
        if (from == std::array<float, 2>{0.0f, 0.0f} && target == from) continue;
        const double step = v.frames / count;
        for (int i = 0; i < count; ++i) {
            const float s = v.clip->SampleAt(v.startFrame + step * i, v.loop);
            // Counts from 1 so that the last frame of the block lands on the target gain.
            const float t = static_cast<float>(i + 1) / static_cast<float>(count);
            float* frame = &out[base + static_cast<size_t>(i) * channels];
            for (size_t c = 0; c < channels; ++c)
                frame[c] += s * (from[c] + (target[c] - from[c]) * t);
        }
    }
    // Voices skipped in this block are forgotten; one that returns later starts at its target gain
    // without a glide.
    lastGains_ = std::move(next);
}

}  // namespace aloft
