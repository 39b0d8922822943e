#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Random.h"

namespace aloft {

namespace {

// sin(2πj/n) for j = 0..n-1: a clip of n frames holding whole periods only ever reads the
// sine at these phases, so harmonic k of P periods at frame i is table[(k·P·i) mod n], exact.
std::vector<double> SineTable(int n) {
    std::vector<double> t(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        t[static_cast<size_t>(j)] = std::sin(2.0 * std::numbers::pi * j / n);
    return t;
}

// Adds amplitude * sin(2π (harmonic·periods·i + offset) / n) to every frame.
void AddHarmonic(std::vector<double>& out, const std::vector<double>& table, long long harmonic,
                 long long periods, long long offset, double amplitude) {
    const long long n = static_cast<long long>(out.size());
    const long long step = (harmonic * periods) % n;
    long long index = ((offset % n) + n) % n;
    for (long long i = 0; i < n; ++i) {
        out[static_cast<size_t>(i)] += amplitude * table[static_cast<size_t>(index)];
        index += step;
        if (index >= n) index -= n;
    }
}

int HarmonicLimit(long long periods, int frames, int sampleRate) {
    // Harmonic k sounds at k·periods·rate/frames Hz; keep it below half the rate.
    double fundamental = static_cast<double>(periods) * sampleRate / frames;
    int limit = static_cast<int>(std::ceil(0.5 * sampleRate / fundamental)) - 1;
    return std::clamp(limit, 1, ClipSynth::kMaxHarmonics);
}

std::vector<float> Normalized(const std::vector<double>& v) {
    double peak = 0.0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    std::vector<float> out(v.size());
    const double scale = peak > 0.0 ? 1.0 / peak : 0.0;
    for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i] * scale);
    return out;
}

// A second-order section (a biquad) with Butterworth damping.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad Pass(double frequency, int sampleRate, bool high) {
        const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
        const double alpha = std::sin(w) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
        const double c = std::cos(w), a0 = 1.0 + alpha;
        Biquad f;
        f.b1 = (high ? -(1.0 + c) : 1.0 - c) / a0;
        f.b0 = f.b2 = (high ? 1.0 + c : 1.0 - c) * 0.5 / a0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
    double Step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

int ClipSynth::FrameCount(float seconds, int sampleRate) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * sampleRate)));
}

int ClipSynth::PeriodCount(float frequency, int frames, int sampleRate) {
    return std::max(
        1, static_cast<int>(std::lround(static_cast<double>(frequency) * frames / sampleRate)));
}

std::vector<float> ClipSynth::Tone(float frequency, float seconds, Shape shape, int sampleRate) {
    const int n = FrameCount(seconds, sampleRate);
    const long long periods = PeriodCount(frequency, n, sampleRate);
    const std::vector<double> table = SineTable(n);
    std::vector<double> out(static_cast<size_t>(n), 0.0);
    const int limit = shape == Shape::Sine ? 1 : HarmonicLimit(periods, n, sampleRate);
    for (int k = 1; k <= limit; ++k) {
        double a = 0.0;
        switch (shape) {
            case Shape::Sine:
                a = 1.0;
                break;
            case Shape::Square:
                a = k % 2 == 1 ? 1.0 / k : 0.0;
                break;
            case Shape::Saw:
                a = (k % 2 == 1 ? 1.0 : -1.0) / k;
                break;
            case Shape::Triangle:
                a = k % 2 == 1 ? ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (double(k) * k) : 0.0;
                break;
        }
        if (a != 0.0) AddHarmonic(out, table, k, periods, 0, a);
    }
    return Normalized(out);
}

std::vector<float> ClipSynth::Noise(float seconds, NoiseColor color, uint64_t seed,
                                    int sampleRate) {
    const int n = FrameCount(seconds, sampleRate);
    const int fade = std::min(n / 4, static_cast<int>(kNoiseCrossfadeSeconds * sampleRate));
    Random random(seed);
    // Coloured noise runs its filter for a while first, so the clip starts in its steady state.
    const int warmUp = color == NoiseColor::White ? 0 : sampleRate / 10;
    std::vector<double> raw(static_cast<size_t>(n + fade));
    double b[7] = {0, 0, 0, 0, 0, 0, 0};
    double brown = 0.0;
    for (int i = -warmUp; i < n + fade; ++i) {
        double w = random.Range(-1.0f, 1.0f);
        double x = w;
        if (color == NoiseColor::Pink) {
            // Paul Kellet's filter: within 0.05 dB of -3 dB per octave above 10 Hz at 44.1 kHz.
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            x = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            b[6] = w * 0.115926;
        } else if (color == NoiseColor::Brown) {
            // A leaky integrator: -6 dB per octave without wandering off.
            brown = (brown + 0.02 * w) / 1.02;
            x = brown;
        }
        if (i >= 0) raw[static_cast<size_t>(i)] = x;
    }
    double mean = 0.0;
    for (double x : raw) mean += x;
    mean /= static_cast<double>(raw.size());
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = raw[static_cast<size_t>(i)] - mean;
    // The frames after the end fade into the start: the loop point continues the last frame.
    for (int i = 0; i < fade; ++i) {
        double angle = 0.5 * std::numbers::pi * i / fade;
        out[static_cast<size_t>(i)] = (raw[static_cast<size_t>(i)] - mean) * std::sin(angle) +
                                      (raw[static_cast<size_t>(n + i)] - mean) * std::cos(angle);
    }
    return Normalized(out);
}

std::vector<float> ClipSynth::BandNoise(float seconds, NoiseColor color, float lowHz, float highHz,
                                        uint64_t seed, int sampleRate) {
    const std::vector<float> source = Noise(seconds, color, seed, sampleRate);
    Biquad low = Biquad::Pass(highHz, sampleRate, false);
    Biquad high = Biquad::Pass(lowHz, sampleRate, true);
    const bool highPass = lowHz > 0.0f;
    // The source loops; filtering it round and round settles the filters into the loop's own
    // steady state, so the last pass ends where it begins. A filter's memory lasts a few of its
    // periods: a second pass is enough for any band above a few hertz in a clip of a second.
    const size_t n = source.size();
    const int passes = 2 + static_cast<int>(std::ceil(0.1 * sampleRate / static_cast<double>(n)));
    std::vector<double> out(n);
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < n; ++i) {
            double x = low.Step(source[i]);
            out[i] = highPass ? high.Step(x) : x;
        }
    return Normalized(out);
}

std::vector<float> ClipSynth::Engine(float frequency, const std::vector<float>& harmonics,
                                     float seconds, float roughness, uint64_t seed,
                                     int sampleRate) {
    const int n = FrameCount(seconds, sampleRate);
    const long long periods = PeriodCount(frequency, n, sampleRate);
    const std::vector<double> table = SineTable(n);
    Random random(seed);
    std::vector<double> out(static_cast<size_t>(n), 0.0);
    const int limit =
        std::min(static_cast<int>(harmonics.size()), HarmonicLimit(periods, n, sampleRate));
    for (int k = 1; k <= limit; ++k) {
        long long offset = random.Range(0, n);
        if (harmonics[static_cast<size_t>(k - 1)] != 0.0f)
            AddHarmonic(out, table, k, periods, offset, harmonics[static_cast<size_t>(k - 1)]);
    }
    if (roughness > 0.0f) {
        // One loudness per firing period, eased into the next; the last eases into the first.
        std::vector<double> level(static_cast<size_t>(periods));
        for (double& l : level) l = 1.0 + roughness * random.Range(-1.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            double q = static_cast<double>(periods) * i / n;
            long long j = std::min(static_cast<long long>(q), periods - 1);
            double f = q - static_cast<double>(j);
            double ease = 0.5 - 0.5 * std::cos(std::numbers::pi * f);
            double a = level[static_cast<size_t>(j)],
                   b = level[static_cast<size_t>((j + 1) % periods)];
            out[static_cast<size_t>(i)] *= a + (b - a) * ease;
        }
    }
    return Normalized(out);
}

}  // namespace aloft
