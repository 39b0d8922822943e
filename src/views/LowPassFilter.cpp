#include "views/LowPassFilter.h"

#include <algorithm>

namespace aloft {

namespace {

float HoldWeight(float coeff) {
    // NaN falls to 0 too: a broken coefficient passes the input through rather than freezing.
    return coeff >= 0.0f ? std::min(coeff, 1.0f) : 0.0f;
}

}  // namespace

void LowPassFilter::Initialize(float coeff, float initValue) {
    a = HoldWeight(coeff);
    b = 1.0f - a;
    value = initValue;
}

void LowPassFilterVct3::Initialize(float coeff, Vec3 initValue) {
    a = HoldWeight(coeff);
    b = 1.0f - a;
    value = initValue;
}

}  // namespace aloft
