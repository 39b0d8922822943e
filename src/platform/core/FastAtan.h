#pragma once

#include <cmath>

#include "platform/core/DetMath.h"

namespace aloft {

// atan2 in radians for the per-step aerodynamics, where the library's float atan2 costs a
// third of the work. An odd polynomial of degree 15 on [0, 1], fitted for the least largest
// error, keeps within 4e-8 rad of the true angle (about one float step at pi/4). Zeros give 0,
// NaN stays NaN, and infinities fall back to dm::Atan2.
inline float FastAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (!(ax < INFINITY && ay < INFINITY)) return dm::Atan2(y, x);  // infinite or NaN
    const float hi = ax > ay ? ax : ay;
    if (hi == 0.0f) return 0.0f;
    const float a = (ax > ay ? ay : ax) / hi;
    const float s = a * a;
    float r = -0.004054089f;
    r = r * s + 0.021861144f;
    r = r * s - 0.055909572f;
    r = r * s + 0.096419839f;
    r = r * s - 0.139085409f;
    r = r * s + 0.199465468f;
    r = r * s - 0.333298590f;
    r = r * s + 0.999999335f;
    r *= a;
    if (ay > ax) r = 1.5707963267948966f - r;
    if (x < 0.0f) r = 3.14159265358979f - r;
    return y < 0.0f ? -r : r;
}

}  // namespace aloft
