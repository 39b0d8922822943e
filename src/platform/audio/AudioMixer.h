#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace aloft {

// Mixes voices into float samples in software, the same on every machine: each clip is read
// from the voice's start position, stretched over the block so that it ends where the
// AudioSystem's play position ends (its pitch), by linear interpolation, times the voice's gain,
// panned to two channels. Gains glide from one block to the next so volume steps do not click.
class AudioMixer {
public:
    explicit AudioMixer(int sampleRate = 44100, int channels = 2);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    // Appends `count` frames (interleaved when stereo) to `out`. Mono ignores the pan.
    void Render(const std::vector<AudioBackend::Voice>& voices, int count, std::vector<float>& out);

    // Constant-power pan normalised to 1 in each channel at the centre (the level of a 2D
    // voice): left = √2 cos θ, right = √2 sin θ with θ = (pan + 1) π/4.
    static void PanGains(float pan, float& left, float& right);

private:
    int sampleRate_;
    int channels_;
    std::unordered_map<uint64_t, std::array<float, 2>> lastGains_;  // by voice id
};

}  // namespace aloft
