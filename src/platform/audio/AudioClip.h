#pragma once

#include <vector>

#include "platform/scene/AssetLibrary.h"

namespace aloft {

// A sound: mono float samples (nominally -1..1) at a sample rate. Made by the "clips" asset
// kind from a WAV file or a synthesis description (see ClipSynth), or filled in code.
class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "clips";
    static constexpr int kDefaultSampleRate = 44100;

    std::vector<float> samples;
    int sampleRate = kDefaultSampleRate;  // frames per second

    int frameCount() const { return static_cast<int>(samples.size()); }
    double length() const;  // seconds

    // Linear interpolation between neighbouring samples at a fractional frame position. A
    // looping read wraps (the last sample blends into the first); otherwise outside 0..end is 0.
    float SampleAt(double frame, bool loop) const;
};

}  // namespace aloft
