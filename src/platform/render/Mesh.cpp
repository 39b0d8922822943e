#include "platform/render/Mesh.h"

#include <cmath>

namespace aloft {

namespace {

// Vec3::Normalized gives zero below a length of 1e-5, which would wipe out the normals of a
// millimetre-sized part; here only a true zero (or an overflow) gives zero.
Vec3 NormalizedOrZero(Vec3 v) {
    float len = v.Length();
    return (len > 0.0f && std::isfinite(len)) ? v / len : Vec3{};
}

}  // namespace

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = Vec3::Min(lo, v);
        hi = Vec3::Max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    const size_t n = vertices.size();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;  // Validate reports these
        // Twice the area, pointing outwards: summing it weights each face by its area.
        Vec3 c = Vec3::Cross(vertices[i2] - vertices[i0], vertices[i1] - vertices[i0]);
        normals[i0] += c;
        normals[i1] += c;
        normals[i2] += c;
    }
    for (Vec3& v : normals) v = NormalizedOrZero(v);
}

bool Mesh::Validate(std::string* why) const {
    auto fail = [&](std::string message) {
        if (why) *why = std::move(message);
        return false;
    };
    if (triangles.size() % 3 != 0)
        return fail(std::to_string(triangles.size()) + " triangle indices is not a multiple of 3");
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] >= vertices.size())
            return fail("triangle index " + std::to_string(i) + " is " +
                        std::to_string(triangles[i]) + ", out of range for " +
                        std::to_string(vertices.size()) + " vertices");
    if (!normals.empty() && normals.size() != vertices.size())
        return fail(std::to_string(normals.size()) + " normals for " +
                    std::to_string(vertices.size()) + " vertices");
    if (!uvs.empty() && uvs.size() != vertices.size())
        return fail(std::to_string(uvs.size()) + " uvs for " + std::to_string(vertices.size()) +
                    " vertices");
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!vertices[i].IsFinite()) return fail("vertex " + std::to_string(i) + " is not finite");
    if (why) why->clear();
    return true;
}

}  // namespace aloft
