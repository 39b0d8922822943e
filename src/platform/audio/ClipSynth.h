#pragma once

#include <cstdint>
#include <vector>

namespace aloft {

// Generated sounds for clips: tones, noise and engine drones. Every result loops without a
// click and is the same on every run for the same arguments. Callers pass checked values
// (frequency below half the sample rate, seconds > 0); the result's peak is 1.
class ClipSynth {
public:
    enum class Shape { Sine, Square, Saw, Triangle };
    enum class NoiseColor { White, Pink, Brown };

    // Square, saw and triangle are summed from their harmonics below half the sample rate
    // (at most this many), so they do not alias.
    static constexpr int kMaxHarmonics = 64;
    // Noise loops through an equal-power crossfade of its end into its start, this long at most.
    static constexpr float kNoiseCrossfadeSeconds = 0.05f;

    // Whole periods only: the frequency is moved to the nearest one that fits the clip's length
    // exactly (by at most half a period per clip, 0.5 Hz for a one-second clip).
    static std::vector<float> Tone(float frequency, float seconds, Shape shape, int sampleRate);
    static std::vector<float> Noise(float seconds, NoiseColor color, uint64_t seed, int sampleRate);
    // Noise of `color` kept to lowHz..highHz (second-order high- and low-pass: 12 dB per octave
    // outside the band); lowHz 0 passes the lows. The filters run around the loop, so the seam
    // is as smooth as anywhere else. 0 <= lowHz < highHz < half the rate.
    static std::vector<float> BandNoise(float seconds, NoiseColor color, float lowHz, float highHz,
                                        uint64_t seed, int sampleRate);
    // harmonics[k] is the amplitude of harmonic k + 1 of `frequency` (whole periods, like Tone);
    // each harmonic gets a seeded phase, and `roughness` (0..1) varies the loudness from one
    // firing period to the next by up to that fraction.
    static std::vector<float> Engine(float frequency, const std::vector<float>& harmonics,
                                     float seconds, float roughness, uint64_t seed, int sampleRate);

    // Frames of a clip of this many seconds (at least 1).
    static int FrameCount(float seconds, int sampleRate);
    // Periods of `frequency` that fit `frames` frames, rounded, at least 1.
    static int PeriodCount(float frequency, int frames, int sampleRate);
};

}  // namespace aloft
