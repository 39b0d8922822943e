/*
 * Turns a coefficient into two weights that sum to 1, so Filter settles on a steady input without
 * scaling it, and registers the running value and weights with reflection.
 */
#include "views/LowPassFilter.h"

#include <algorithm>

#include "platform/scene/Reflection.h"

namespace aloft {

namespace {

float HoldWeight(float coeff) {
    // NaN falls to 0 too: a broken coefficient passes the input through rather than freezing.
    return coeff >= 0.0f ? std::min(coeff, 1.0f) : 0.0f;
}

}  // namespace

void LowPassFilter::Initialize(float coeff, float initValue) {
    a = HoldWeight(coeff);
    // A coeff of 0.8 leaves the input 0.2; a coeff of 1 leaves it 0, which holds the output at
    // initValue.
    b = 1.0f - a;
    value = initValue;
}

void LowPassFilterVct3::Initialize(float coeff, Vec3 initValue) {
    a = HoldWeight(coeff);
    b = 1.0f - a;
    value = initValue;
}

void LowPassFilter::Reflect(Reflection<LowPassFilter>& r) {
    r.State("value", &LowPassFilter::value);
    r.State("a", &LowPassFilter::a);
    r.State("b", &LowPassFilter::b);
}

void LowPassFilterVct3::Reflect(Reflection<LowPassFilterVct3>& r) {
    r.State("value", &LowPassFilterVct3::value);
    r.State("a", &LowPassFilterVct3::a);
    r.State("b", &LowPassFilterVct3::b);
}

}  // namespace aloft
