/*
 * Builds and applies 4x4 transforms for column vectors, with the elements stored column by column
 * and the translation in the last column. TRS places objects, View takes world points into camera
 * space with z forward, and the two projections map the visible depth range to -1..1.
 * MultiplyPoint finishes a projection by dividing by ClipW, while MultiplyVector leaves out both
 * translation and divide.
 */
#include "platform/render/Mat4.h"

#include <cmath>

#include "platform/core/Angles.h"

namespace aloft {

// The columns are the rotated axes, each stretched by its own scale, so a point is scaled first,
// then rotated, then moved. With scale.x = 2, no rotation and position.x = 5, x = 1 becomes 7.
Mat4 Mat4::TRS(Vec3 position, Quat rotation, Vec3 scale) {
    Vec3 r = rotation * Vec3::Right() * scale.x;
    Vec3 u = rotation * Vec3::Up() * scale.y;
    Vec3 f = rotation * Vec3::Forward() * scale.z;
    Mat4 out;
    out.m[0] = r.x, out.m[1] = r.y, out.m[2] = r.z, out.m[3] = 0;
    out.m[4] = u.x, out.m[5] = u.y, out.m[6] = u.z, out.m[7] = 0;
    out.m[8] = f.x, out.m[9] = f.y, out.m[10] = f.z, out.m[11] = 0;
    out.m[12] = position.x, out.m[13] = position.y, out.m[14] = position.z, out.m[15] = 1;
    return out;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
    // Inverse of a rigid pose: the transposed rotation, and the position carried back.
    Vec3 r = rotation * Vec3::Right();
    Vec3 u = rotation * Vec3::Up();
    Vec3 f = rotation * Vec3::Forward();
    Mat4 out;
    // The camera's axes go in as rows, so each output is a dot product with one axis. A camera at
    // z = -10 without rotation gets 10 in the last column, which puts the world origin 10 in front
    // of it. Row 3 is left as the constructor set it and must be 0, 0, 0, 1.
    out.at(0, 0) = r.x, out.at(0, 1) = r.y, out.at(0, 2) = r.z,
              out.at(0, 3) = -Vec3::Dot(r, position);
    out.at(1, 0) = u.x, out.at(1, 1) = u.y, out.at(1, 2) = u.z,
              out.at(1, 3) = -Vec3::Dot(u, position);
    out.at(2, 0) = f.x, out.at(2, 1) = f.y, out.at(2, 2) = f.z,
              out.at(2, 3) = -Vec3::Dot(f, position);
    return out;
}

Mat4 Mat4::Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    const double halfAngle = 0.5 * verticalFovDegrees * kRadPerDegDouble;
    // The cotangent of the half angle: about 1.732 for 60 degrees, which brings a point at the top
    // edge of the view to y = 1 after the divide.
    const float focal = static_cast<float>(1.0 / std::tan(halfAngle));
    Mat4 out;
    out.at(0, 0) = focal / aspect;
    out.at(1, 1) = focal;
    // These two terms take near to -1 and far to 1 after the divide. With near 1 and far 3 they
    // are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    out.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    out.at(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    // Makes w the camera-space z, so the divide shrinks distant things; the corner must be 0 or it
    // would add to that depth.
    out.at(3, 2) = 1.0f;
    out.at(3, 3) = 0.0f;
    return out;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    Mat4 out;
    out.at(0, 0) = 1.0f / (halfHeight * aspect);
    out.at(1, 1) = 1.0f / halfHeight;
    // Depth is linear here and w stays 1. With near 1 and far 3 the terms are 1 and -2, so z = 1
    // gives -1 and z = 3 gives 1.
    out.at(2, 2) = 2.0f / (farPlane - nearPlane);
    out.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return out;
}

// The right-hand matrix acts first on a point, so a combined view and projection is projection *
// view. The result is built apart, so neither operand changes during the sums.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += at(r, k) * o.at(k, c);
            out.at(r, c) = s;
        }
    return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = ClipW(p);
    // A w of 1 needs no divide, and a w of 0, as for a point in the camera's own plane under
    // Perspective, has none, so the undivided values come back. A negative w is divided too, which
    // mirrors x and y for points behind the camera.
    if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

// For directions and offsets. Under uneven scale, surface normals need the inverse transpose
// instead.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

float Mat4::ClipW(Vec3 p) const {
    return at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
}

// Fills inv with the signed cofactors, already transposed, then divides by the determinant.
// Doubles limit the precision lost when large, nearly equal products cancel.
Mat4 Mat4::Inverse() const {
    // Cofactor expansion (as in the well-known MESA gluInvertMatrix), in double.
    double a[16], inv[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four cofactors already worked out, expanding along a[0] to a[3].
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix without an inverse, such as one with a zero scale, gives the identity, so the
    // caller gets no sign of failure. Only an exact zero is caught; a tiny determinant still goes
    // through and gives very large elements.
    if (det == 0.0 || !std::isfinite(det)) return Identity();
    Mat4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(inv[i] / det);
    return out;
}

}  // namespace aloft
