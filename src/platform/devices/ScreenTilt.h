#pragma once

#include "platform/core/Vec3.h"

namespace aloft {

// A motion sensor's reading as the game's tilt steering reads it: gravity's pull in g along
// the axes of the screen as the player holds it (x to the screen's right, y to its top, z out
// of the screen towards the player), whichever way round the device is turned.
namespace ScreenTilt {

constexpr float kStandardGravity = 9.80665f;  // m/s^2 per g

// (A machine without the sensor reports TiltStandIn's phone instead.)
//
// `pushMetresPerSecond2`: what a browser's devicemotion event calls the acceleration including
// gravity, along the device's own axes in its natural orientation (the push that holds the
// device up: (0, +9.8, 0) for a phone standing upright). `screenAngleDegrees`: how far the
// screen's content is turned from the device's natural orientation, counter-clockwise as the
// player sees it (0, 90, 180, 270; other values are taken to the nearest quarter turn).
Vec3 FromDeviceMotion(Vec3 pushMetresPerSecond2, int screenAngleDegrees);

}  // namespace ScreenTilt

}  // namespace aloft
