#pragma once

namespace aloft::test {

// Degrees read back in 0..360 (or any turn) as -180..180, so "about level" is about 0.
inline float Wrap180(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

}  // namespace aloft::test
