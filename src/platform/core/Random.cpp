#include "platform/core/Random.h"

#include <algorithm>
#include <utility>

namespace aloft {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr uint64_t RotL(uint64_t v, int k) {
    return (v << k) | (v >> (64 - k));
}

// High 64 bits of a * b for b < 2^32, portably (no 128-bit integers).
uint64_t MulHigh(uint64_t a, uint64_t b) {
    uint64_t hi = a >> 32, lo = a & 0xffffffffULL;
    return (hi * b + ((lo * b) >> 32)) >> 32;
}

}  // namespace

// splitmix64 spreads any seed, even 0, over the whole state and never yields all zeros.
void Random::Seed(uint64_t seed) {
    for (uint64_t& s : state_) s = SplitMix64(seed);
}

// xoshiro256** (Blackman and Vigna). Only integer operations, so every platform agrees.
uint64_t Random::NextU64() {
    uint64_t result = RotL(state_[1] * 5, 7) * 9;
    uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotL(state_[3], 45);
    return result;
}

// The top 24 bits over 2^24 - 1, so both 0 and 1 come up; one exact float division.
float Random::Value() {
    return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    double u = Value();
    // In double, u = 1 lands on hi exactly; the clamp guards the rounding of extreme spans.
    auto v = static_cast<float>(double(lo) + (double(hi) - double(lo)) * u);
    return std::clamp(v, lo, hi);
}

// Multiply-shift over the full 64 bits: bias below 2^-32 for any int span, no modulo.
int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(static_cast<int64_t>(lo) +
                            static_cast<int64_t>(MulHigh(NextU64(), span)));
}

}  // namespace aloft
