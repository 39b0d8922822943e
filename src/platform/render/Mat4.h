#pragma once

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

namespace aloft {

// 4x4 matrix for the renderer, column-major (m[column * 4 + row]) so that it uploads to a
// shader as it is. Points are columns: p' = M * p.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    // Scale, then rotate, then translate: a node's local-to-world matrix.
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    // World to camera space for a camera at `position` turned by `rotation`. Camera space keeps
    // our axes (x right, y up, z forward into the screen), so nothing is mirrored.
    static Mat4 View(Vec3 position, Quat rotation);
    // Camera space to clip space. Depth grows with z: near maps to -1 and far to +1 in NDC. As
    // NDC is itself x right, y up, z into the screen, the projection keeps handedness, and a
    // triangle counter-clockwise seen from outside stays counter-clockwise on screen.
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane,
                            float farPlane);
    // halfHeight metres above and below the centre.
    static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;   // with the perspective divide
    Vec3 MultiplyVector(Vec3 v) const;  // the upper 3x3 only
    // Clip-space w of a point (its camera-space depth for a perspective projection).
    float ClipW(Vec3 p) const;
    // General inverse; a singular matrix gives identity.
    Mat4 Inverse() const;
};

}  // namespace aloft
