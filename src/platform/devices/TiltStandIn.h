#pragma once

#include "platform/core/Vec3.h"

namespace aloft {

class Input;

// The tilt stand-in of a machine without an accelerometer: an imaginary phone held upright in
// front of the pilot, rolled and pitched by a drag (kept by the backend) and by the tilt axes
// ("TiltRoll", "TiltPitch": keys, a stick), reported as the accelerometer would report it.
//
// A fully deflected axis tilts the phone as far as the game's tilt channels need for their full
// deflection at the present sensitivity (Input::tiltFullScale), so the keys reach full control;
// until the game says, kDefaultAxisTiltDegrees.
namespace TiltStandIn {

inline constexpr float kMaxTiltDegrees = 90.0f;          // roll and pitch are clamped to +-this
inline constexpr float kDefaultAxisTiltDegrees = 15.0f;  // a full axis when the game has not said
inline constexpr const char* kRollAxis = "TiltRoll";
inline constexpr const char* kPitchAxis = "TiltPitch";

// What the phone reports when rolled right by rollDegrees (right edge down) and pitched by
// pitchDegrees (top edge tipped away, as a stick is pushed), in g along the device's axes:
// (sin r, -cos r cos p, -cos r sin p). Level (0, 0) is Input::kRestingAcceleration.
Vec3 Acceleration(float rollDegrees, float pitchDegrees);

// Degrees of tilt at a fully deflected axis: asin(full scale), 90 when the channels need more
// than a g, kDefaultAxisTiltDegrees when the full scale is unknown (0).
float AxisTiltDegrees(float fullScaleG);

// The phone's reading for a drag of (rollDegrees, pitchDegrees) plus the tilt axes as `input`
// reads them now.
Vec3 Reading(const Input& input, float dragRollDegrees, float dragPitchDegrees);

}  // namespace TiltStandIn
}  // namespace aloft
