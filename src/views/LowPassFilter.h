#pragma once

#include "platform/core/Vec3.h"

namespace aloft {

template <typename T>
class Reflection;

// First-order exponential smoothing of a per-step signal. A larger coefficient smooths more:
// with 0.8 each new sample contributes 20 %. Owned by one component, fed from its own hook.
class LowPassFilter {
public:
    // The coefficient is clamped to [0, 1]; out-of-range values are not an error.
    void Initialize(float coeff, float initValue = 0.0f);
    float Filter(float input) {
        value = value * a + input * b;
        return value;
    }

    // Dumped, never loaded: the owner sets a filter up at start.
    static void Reflect(Reflection<LowPassFilter>& r);

private:
    float value = 0.0f;
    float a = 0.95f;
    float b = 0.05f;
};

// The same filter on each component of a vector; the result is never renormalised.
class LowPassFilterVct3 {
public:
    void Initialize(float coeff, Vec3 initValue);
    Vec3 Filter(Vec3 input) {
        value = value * a + input * b;
        return value;
    }

    static void Reflect(Reflection<LowPassFilterVct3>& r);

private:
    Vec3 value{0.0f, 0.0f, 0.0f};
    float a = 0.95f;
    float b = 0.05f;
};

}  // namespace aloft
