#pragma once

#include <cstdint>

namespace aloft {

// Seeded, platform-independent random numbers (the same seed gives the same numbers on
// every machine and build), so headless runs repeat exactly.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // Uniform in [lo, hi], both bounds included; lo > hi is swapped.
    float Range(float lo, float hi);
    // Uniform integer in [lo, hi); equal bounds (or hi < lo) give lo without drawing.
    int Range(int lo, int hi);
    // Uniform in [0, 1].
    float Value();
    uint64_t NextU64();

private:
    uint64_t state_[4] = {};
};

}  // namespace aloft
