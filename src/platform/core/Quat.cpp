#include "platform/core/Quat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"

namespace aloft {

namespace {

// Degrees folded into [0, 360). Values that round up to 360 in float read as 0.
float Wrap360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    float f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
}

// The rotation taking Right, Up, Forward to the orthonormal columns r, u, f.
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Shepperd's method: divide by the largest of the four candidates to stay accurate.
    float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0.0f) {
        float s = 2.0f * std::sqrt(trace + 1.0f);  // 4w
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x >= u.y && r.x >= f.z) {
        float s = 2.0f * std::sqrt(1.0f + r.x - u.y - f.z);  // 4x
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y >= f.z) {
        float s = 2.0f * std::sqrt(1.0f + u.y - r.x - f.z);  // 4y
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = 2.0f * std::sqrt(1.0f + f.z - r.x - u.y);  // 4z
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

}  // namespace

// The usual (axis sin, cos) half-angle form with the Hamilton product; in this left-handed
// frame it turns Forward into Right for +90 about Up. A (nearly) zero axis gives identity.
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    if (a == Vec3{}) return Identity();
    double half = 0.5 * kRadPerDegDouble * degrees;
    float s = static_cast<float>(dm::Sin(half));
    return {a.x * s, a.y * s, a.z * s, static_cast<float>(dm::Cos(half))};
}

// qy * qx * qz expanded, in double so that whole-degree inputs give the nearest floats.
Quat Quat::Euler(Vec3 degrees) {
    double hx = 0.5 * kRadPerDegDouble * degrees.x, hy = 0.5 * kRadPerDegDouble * degrees.y,
           hz = 0.5 * kRadPerDegDouble * degrees.z;
    double sx = dm::Sin(hx), cx = dm::Cos(hx), sy = dm::Sin(hy), cy = dm::Cos(hy), sz = dm::Sin(hz),
           cz = dm::Cos(hz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz),
            static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz),
            static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

// Read straight from the quaternion (after Bernardes and Viollet, 2022) rather than from a
// matrix. With c = pitch/2, p = (heading + roll)/2 and m = (heading - roll)/2:
//   w + x = cos m (cos c + sin c),   y - z = sin m (cos c + sin c),
//   w - x = cos p (cos c - sin c),   y + z = sin p (cos c - sin c),
// so every angle comes from an atan2 and stays accurate right up to pitch +-90. At the lock
// only heading - roll (or heading + roll) is defined; roll is then 0 and heading takes it all.
Vec3 Quat::EulerAngles() const {
    double qw = w, qx = x, qy = y, qz = z;
    double a = dm::Hypot(qw + qx, qy - qz);  // sqrt2 sin(pitch/2 + 45)
    double b = dm::Hypot(qw - qx, qy + qz);  // sqrt2 cos(pitch/2 + 45)
    double pitch = 2.0 * dm::Atan2(a, b) - 0.5 * std::numbers::pi;
    double m = dm::Atan2(qy - qz, qw + qx);
    double p = dm::Atan2(qy + qz, qw - qx);
    double lockLimit = 1e-6 * dm::Hypot(a, b);
    if (b < lockLimit)
        p = m;  // pitch +90
    else if (a < lockLimit)
        m = p;  // pitch -90
    return {Wrap360(pitch * kDegPerRadDouble), Wrap360((p + m) * kDegPerRadDouble),
            Wrap360((p - m) * kDegPerRadDouble)};
}

// A zero forward gives identity. When up is parallel to forward (or zero), world Up is used
// instead, and for a forward along world Up the result is a pure pitch with Right kept.
Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f == Vec3{}) return Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    if (r == Vec3{}) r = Vec3::Cross(Vec3::Up(), f).Normalized();
    if (r == Vec3{}) r = Vec3::Right();
    Vec3 u = Vec3::Cross(f, r);
    return FromBasis(r, u, f);
}

// A zero vector gives identity; opposite vectors turn 180 degrees about some perpendicular.
Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = from.Normalized();
    Vec3 t = to.Normalized();
    if (f == Vec3{} || t == Vec3{}) return Identity();
    float d = Vec3::Dot(f, t);
    if (d < -0.999999f) {
        Vec3 axis = Vec3::Cross(f, Vec3::Right());
        if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(f, Vec3::Up());
        axis = axis.Normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vec3 c = Vec3::Cross(f, t);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// Shortest path; t is clamped to 0..1. Nearly equal rotations fall back to a normalised
// lerp, where sin(angle) would be too small to divide by.
Quat Quat::Slerp(Quat a, Quat b, float t) {
    double u = std::clamp(t, 0.0f, 1.0f);
    double d = Dot(a, b);
    double sign = 1.0;
    if (d < 0.0) {
        d = -d;
        sign = -1.0;
    }
    double wa = 1.0 - u, wb = u;
    if (d < 0.9995) {
        double angle = dm::Acos(d);
        double s = dm::Sin(angle);
        wa = dm::Sin((1.0 - u) * angle) / s;
        wb = dm::Sin(u * angle) / s;
    }
    wb *= sign;
    return Quat{static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)}
        .Normalized();
}

// The conjugate over the squared norm, so non-unit quaternions invert too; zero gives identity.
Quat Quat::Inverse(Quat q) {
    float n = Dot(q, q);
    if (!(n > 0.0f)) return Identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// atan2 of the relative rotation rather than acos of a dot, which loses small angles.
float Quat::Angle(Quat a, Quat b) {
    Quat r = Quat{-a.x, -a.y, -a.z, a.w} * b;
    double s = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return static_cast<float>(2.0 * dm::Atan2(s, std::fabs(double(r.w))) * kDegPerRadDouble);
}

// The shorter way round: degrees in 0..180 with a unit axis; no rotation gives 0 about Right.
void Quat::ToAngleAxis(float& degrees, Vec3& axis) const {
    Quat q = Normalized();
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (s < 1e-12) {
        degrees = 0.0f;
        axis = Vec3::Right();
        return;
    }
    degrees = static_cast<float>(2.0 * dm::Atan2(s, double(q.w)) * kDegPerRadDouble);
    axis =
        Vec3{static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

// A zero-length (or non-finite) quaternion has no rotation to keep, so it becomes identity.
Quat Quat::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(length > 1e-15f) || !std::isfinite(length)) return Identity();
    return {x / length, y / length, z / length, w / length};
}

}  // namespace aloft
