#include "platform/core/Vec3.h"

#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"

namespace aloft {

float Vec3::Angle(Vec3 from, Vec3 to) {
    double ax = from.x, ay = from.y, az = from.z, bx = to.x, by = to.y, bz = to.z;
    double lengths = std::sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz));
    if (lengths < 1e-15) return 0.0f;
    // atan2 of |cross| and dot in double: exact near 0 and 180, where an acos of a float
    // cosine snaps to the ends, and never NaN.
    double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    double dot = ax * bx + ay * by + az * bz;
    return static_cast<float>(dm::Atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) *
                              kDegPerRadDouble);
}

// Positive when Quat::AngleAxis(+angle, axis) turns `from` towards `to` (left-handed:
// Forward to Right about Up is +90). A zero triple product counts as positive.
float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

// A normal shorter than 1e-15 has no direction to project on, so the result is zero.
Vec3 Vec3::Project(Vec3 v, Vec3 onNormal) {
    float sqrLength = onNormal.SqrLength();
    if (sqrLength < 1e-30f) return Vec3{};
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    return v - Project(v, planeNormal);
}

// A negative maxDelta counts as 0: the point never moves away from the target.
Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 delta = target - current;
    float distance = delta.Length();
    if (distance <= maxDelta || distance == 0.0f) return target;
    if (maxDelta <= 0.0f) return current;
    return current + delta * (maxDelta / distance);
}

// A negative maxLength counts as 0.
Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
    // Most vectors are well inside the bound: no root for them.
    if (v.SqrLength() <= maxLength * maxLength && maxLength >= 0.0f) return v;
    float length = v.Length();
    if (length <= maxLength) return v;
    if (maxLength <= 0.0f) return Vec3{};
    return v * (maxLength / length);
}

}  // namespace aloft
