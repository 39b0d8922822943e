#pragma once

#include <numbers>

namespace aloft {

// The one factor between degrees and radians. The float values are the doubles rounded once, so
// float and double code agree on it.
inline constexpr double kDegPerRadDouble = 180.0 / std::numbers::pi;
inline constexpr double kRadPerDegDouble = std::numbers::pi / 180.0;
inline constexpr float kDegPerRad = static_cast<float>(kDegPerRadDouble);
inline constexpr float kRadPerDeg = static_cast<float>(kRadPerDegDouble);

}  // namespace aloft
