#include "platform/core/Vec2.h"

#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"

namespace aloft {

float Vec2::Angle(Vec2 from, Vec2 to) {
    double ax = from.x, ay = from.y, bx = to.x, by = to.y;
    double lengths = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
    if (lengths < 1e-15) return 0.0f;
    // atan2 of |cross| and dot in double: exact near 0 and 180, where an acos of a float
    // cosine snaps to the ends, and never NaN.
    double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
    return static_cast<float>(dm::Atan2(std::fabs(cross), dot) * kDegPerRadDouble);
}

float Vec2::SignedAngle(Vec2 from, Vec2 to) {
    float cross = from.x * to.y - from.y * to.x;
    float angle = Angle(from, to);
    return cross < 0.0f ? -angle : angle;
}

// A negative maxDelta counts as 0: the point never moves away from the target.
Vec2 Vec2::MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 delta = target - current;
    float distance = delta.Length();
    if (distance <= maxDelta || distance == 0.0f) return target;
    if (maxDelta <= 0.0f) return current;
    return current + delta * (maxDelta / distance);
}

// A negative maxLength counts as 0.
Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
    float length = v.Length();
    if (length <= maxLength) return v;
    if (maxLength <= 0.0f) return Vec2{};
    return v * (maxLength / length);
}

}  // namespace aloft
