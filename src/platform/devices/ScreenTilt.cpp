#include "platform/devices/ScreenTilt.h"

#include <cmath>

namespace aloft::ScreenTilt {

Vec3 FromDeviceMotion(Vec3 push, int screenAngleDegrees) {
    // The pull is the push reversed. Turning the screen's content by a counter-clockwise brings
    // the device's axes into the screen's by the same turn: exact quarter turns, no rounding.
    const Vec3 pull = push * (-1.0f / kStandardGravity);
    const int quarter = ((static_cast<int>(std::lround(screenAngleDegrees / 90.0)) % 4) + 4) % 4;
    switch (quarter) {
        case 1:
            return {-pull.y, pull.x, pull.z};
        case 2:
            return {-pull.x, -pull.y, pull.z};
        case 3:
            return {pull.y, -pull.x, pull.z};
        default:
            return pull;
    }
}

}  // namespace aloft::ScreenTilt
