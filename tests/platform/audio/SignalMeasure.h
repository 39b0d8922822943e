#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace aloft::test {

// Every `stride`-th sample from `offset`: one channel of interleaved samples.
inline std::vector<float> Channel(const std::vector<float>& interleaved, size_t stride,
                                  size_t offset = 0) {
    std::vector<float> out;
    for (size_t i = offset; i < interleaved.size(); i += stride) out.push_back(interleaved[i]);
    return out;
}

// Frequency of a tone from its rising zero crossings: the whole periods between the first and
// the last crossing over the time between them (exact to a fraction of a sample).
inline double ZeroCrossingFrequency(const std::vector<float>& s, int sampleRate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!(s[i - 1] < 0.0f && s[i] >= 0.0f)) continue;
        double at = static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

inline double Rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

inline double Peak(const std::vector<float>& s) {
    double p = 0.0;
    for (float x : s) p = std::max(p, std::fabs(double(x)));
    return p;
}

// Largest step between neighbouring samples (not across the loop seam).
inline double LargestStep(const std::vector<float>& s) {
    double m = 0.0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(double(s[i]) - s[i - 1]));
    return m;
}

// Magnitude of one DFT bin at `frequency`, normalised so a full-scale sine there gives 0.5.
inline double DftMagnitude(const std::vector<float>& s, double frequency, int sampleRate) {
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double a = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate;
        re += s[i] * std::cos(a);
        im -= s[i] * std::sin(a);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(s.size());
}

}  // namespace aloft::test
