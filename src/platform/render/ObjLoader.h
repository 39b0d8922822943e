#pragma once

#include <string>
#include <string_view>

#include "platform/render/Mesh.h"

namespace aloft {

// Wavefront OBJ meshes: v, vt, vn and f (triangles or polygons, fan-triangulated; indices
// 1-based or negative, counting back from the last one read; forms v, v/vt, v//vn, v/vt/vn).
// o, g, s, usemtl, mtllib and comments are ignored; any other statement is ignored with a
// warning. A face may refer only to elements defined above it.
//
// Handedness: OBJ is right-handed with faces counter-clockwise seen from outside. z of every
// position and normal is negated to reach our left-handed frame. A mirror keeps what the eye
// sees, so the corners stay counter-clockwise from outside, which in this frame is exactly
// Mesh's rule ((p2 - p0) x (p1 - p0) outwards): the index order is kept as written. Reversing
// it as well would turn every face inside out.
//
// One mesh vertex per distinct (v, vt, vn) triple used by a face; unused positions are
// dropped. Normals are recalculated unless every corner names one; a corner without a vt gets
// uv (0, 0) when others have one.
//
// Errors throw LoadError(file, "line N", message): a missing file (no line), a bad number, an
// index out of range, a face with fewer than 3 corners, and a file with no faces.
Mesh LoadObj(const std::string& path);
Mesh ParseObj(std::string_view text, const std::string& fileForErrors);

}  // namespace aloft
