#include "platform/terrain/TerrainGen.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"

namespace aloft {

namespace {

// Ridges run this many times longer than they are apart, so a crest faces the wind over a
// useful length instead of breaking into knolls.
constexpr float kRidgeStretch = 3.0f;
constexpr int kRidgeOctaves = 3;
constexpr float kCrestSoftness = 0.12f;
constexpr float kRidgeGain = 0.3f;
// Above 1, valleys widen and crests steepen, which reads as real hills rather than noise.
constexpr float kValleyExponent = 1.3f;

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Unit(uint64_t bits) {
    return static_cast<float>(bits >> 40) / static_cast<float>(1ull << 24);
}

// Where in the noise a seed looks: an offset in the plane, a slice off the lattice (noise is
// 0 on integer points) and a permutation. Every seed gives its own continuous terrain.
struct NoiseFrame {
    float offsetX, offsetZ, slice;
    int permutation;

    explicit NoiseFrame(int seed) {
        uint64_t state = static_cast<uint64_t>(static_cast<uint32_t>(seed));
        offsetX = Unit(SplitMix(state)) * 256.0f;
        offsetZ = Unit(SplitMix(state)) * 256.0f;
        slice = 0.1f + 0.8f * Unit(SplitMix(state));
        permutation = static_cast<int>(SplitMix(state) & 255u);
    }

    float Noise(float x, float z, int layer) const {
        return stb_perlin_noise3_seed(x + offsetX, slice + 7.31f * static_cast<float>(layer),
                                      z + offsetZ, 0, 0, 0, (permutation + 37 * layer) & 255);
    }
};

float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Layered noise, roughly -0.7..0.7.
float Hills(const NoiseFrame& f, const TerrainGen::Settings& s, float x, float z) {
    float frequency = 1.0f / s.hillScale, amplitude = 1.0f, sum = 0.0f, norm = 0.0f;
    for (int o = 0; o < s.octaves; ++o) {
        sum += amplitude * f.Noise(x * frequency, z * frequency, o);
        norm += amplitude;
        frequency *= 2.0f;
        amplitude *= s.roughness;
    }
    return norm > 0.0f ? sum / norm : 0.0f;
}

// Sharp crests where the noise crosses zero, 0..1; finer layers only add detail near a crest.
float Ridges(const NoiseFrame& f, const TerrainGen::Settings& s, float across, float along) {
    float frequency = 1.0f / s.ridgeScale, amplitude = 1.0f, prev = 1.0f, sum = 0.0f, norm = 0.0f;
    for (int o = 0; o < kRidgeOctaves; ++o) {
        float n = f.Noise(across * frequency, along * frequency / kRidgeStretch, 16 + o);
        // A soft absolute value rounds the crest, which would otherwise be a knife edge.
        float r = 1.0f - std::sqrt(n * n + kCrestSoftness * kCrestSoftness);
        r *= r;
        sum += r * amplitude * prev;
        norm += amplitude;
        prev = r;
        frequency *= 2.0f;
        amplitude *= kRidgeGain;
    }
    return sum / norm;
}

}  // namespace

std::vector<float> TerrainGen::Generate(const Settings& s) {
    const int nx = std::max(s.samplesX, 2), nz = std::max(s.samplesZ, 2);
    const float dx = s.extent.x / static_cast<float>(nx - 1),
                dz = s.extent.y / static_cast<float>(nz - 1);
    const NoiseFrame frame(s.seed);
    const float heading = s.ridgeHeading * kRadPerDeg;
    const float sinH = dm::Sin(heading), cosH = dm::Cos(heading);
    const float ridgeAmount = std::clamp(s.ridgeAmount, 0.0f, 1.0f);

    std::vector<float> h(static_cast<size_t>(nx) * static_cast<size_t>(nz));
    float lo = INFINITY, hi = -INFINITY;
    for (int j = 0; j < nz; ++j) {
        const float z = static_cast<float>(j) * dz;
        for (int i = 0; i < nx; ++i) {
            const float x = static_cast<float>(i) * dx;
            float v = (1.0f - ridgeAmount) * (0.5f + Hills(frame, s, x, z));
            if (ridgeAmount > 0.0f)
                v += ridgeAmount * Ridges(frame, s, x * cosH - z * sinH, x * sinH + z * cosH);
            h[static_cast<size_t>(j) * nx + i] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const float span = hi - lo;
    for (float& v : h) v = span > 0.0f ? dm::Pow((v - lo) / span, kValleyExponent) : 0.0f;

    if (s.flatRadius > 0.0f) {
        // The site keeps the height the hills have at its centre, so it sits in the landscape.
        const float ci = std::clamp(s.flatCenter.x / dx, 0.0f, static_cast<float>(nx - 1));
        const float cj = std::clamp(s.flatCenter.y / dz, 0.0f, static_cast<float>(nz - 1));
        const float level =
            h[static_cast<size_t>(std::lround(cj)) * nx + static_cast<size_t>(std::lround(ci))];
        const float outer = s.flatRadius + std::max(s.flatBlend, 0.0f);
        for (int j = 0; j < nz; ++j) {
            for (int i = 0; i < nx; ++i) {
                const float ox = static_cast<float>(i) * dx - s.flatCenter.x;
                const float oz = static_cast<float>(j) * dz - s.flatCenter.y;
                const float d = std::sqrt(ox * ox + oz * oz);
                if (d >= outer) continue;
                const float keep = outer > s.flatRadius ? Smoothstep(s.flatRadius, outer, d) : 0.0f;
                float& v = h[static_cast<size_t>(j) * nx + i];
                v = level + (v - level) * keep;
            }
        }
    }
    return h;
}

}  // namespace aloft
