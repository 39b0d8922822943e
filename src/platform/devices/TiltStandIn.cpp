/*
 * Turns a drag and two input axes into the reading of an imaginary accelerometer: Reading scales
 * the axes by AxisTiltDegrees, adds the drag, clamps, and hands both angles to Acceleration.
 */
#include "platform/devices/TiltStandIn.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/Input.h"

namespace aloft::TiltStandIn {

namespace {
constexpr float kRadPerDeg = 0.017453292519943295f;
}  // namespace

// The result has length 1 whatever the angles: roll 30 and pitch 0 give about (0.5, -0.87, 0).
Vec3 Acceleration(float rollDegrees, float pitchDegrees) {
    const float r = rollDegrees * kRadPerDeg;
    const float p = pitchDegrees * kRadPerDeg;
    return {std::sin(r), -std::cos(r) * std::cos(p), -std::cos(r) * std::sin(p)};
}

// A full scale of 0.5 gives 30 degrees; the cap at 1 keeps asin within its domain.
float AxisTiltDegrees(float fullScaleG) {
    if (!(fullScaleG > 0.0f)) return kDefaultAxisTiltDegrees;
    return std::asin(std::min(fullScaleG, 1.0f)) / kRadPerDeg;
}

Vec3 Reading(const Input& input, float dragRollDegrees, float dragPitchDegrees) {
    const float full = AxisTiltDegrees(input.tiltFullScale());
    auto axis = [&](const char* name) {
        return input.HasAxis(name) ? input.GetAxis(name) * full : 0.0f;
    };
    const float roll =
        std::clamp(dragRollDegrees + axis(kRollAxis), -kMaxTiltDegrees, kMaxTiltDegrees);
    const float pitch =
        std::clamp(dragPitchDegrees + axis(kPitchAxis), -kMaxTiltDegrees, kMaxTiltDegrees);
    return Acceleration(roll, pitch);
}

}  // namespace aloft::TiltStandIn
