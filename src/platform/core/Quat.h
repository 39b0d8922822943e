#pragma once

#include "platform/core/Vec3.h"

namespace aloft {

// Unit quaternion for rotations. Left-handed: turning Forward (0,0,1) by +90 degrees
// about Up (0,1,0) gives Right (1,0,0). Euler angles are degrees, applied z, then x,
// then y (roll, pitch, heading) and read back in 0..360.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero
    // forward gives identity; an up parallel to forward is replaced by world Up (or, looking
    // straight up or down, by a pure pitch that keeps Right).
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // The shortest rotation that turns `from` into `to`.
    static Quat FromToRotation(Vec3 from, Vec3 to);
    // Shortest path, t clamped to 0..1.
    static Quat Slerp(Quat a, Quat b, float t);
    // Works for non-unit quaternions too (conjugate over squared norm); zero gives identity.
    static Quat Inverse(Quat q);
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, 0..180.
    static float Angle(Quat a, Quat b);

    // Euler angles in degrees, each in 0..360; pitch comes back in 0..90 or 270..360. At
    // pitch +-90 (gimbal lock) roll reads 0 and the heading carries the whole turn.
    Vec3 EulerAngles() const;
    // The shorter way round: degrees in 0..180 and a unit axis; no rotation gives 0 about Right.
    void ToAngleAxis(float& degrees, Vec3& axis) const;
    // A zero-length or non-finite quaternion normalises to identity.
    Quat Normalized() const;

    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;  // rotates v
    bool operator==(const Quat&) const = default;
};

// Inline: every pose in the scene graph goes through these.
// Hamilton product: (a * b) * v == a * (b * v), so b acts first.
inline Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// q v q* in the short form v + 2w (u x v) + 2 u x (u x v).
inline Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

}  // namespace aloft
