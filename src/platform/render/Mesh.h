#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/AssetLibrary.h"

namespace aloft {

// Axis-aligned box in mesh coordinates.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

// Triangle mesh in the node's local coordinates. For every triangle (p0, p1, p2) of the index
// list, (p2 - p0) x (p1 - p0) with the plain component formula points outwards; in this
// left-handed frame that is counter-clockwise seen from outside. Facing-area sums and the
// aerodynamics rely on it.
class Mesh : public Asset {
public:
    static constexpr const char* kAssetKind = "meshes";

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;        // one per vertex, or empty
    std::vector<Vec2> uvs;            // one per vertex, or empty
    std::vector<uint32_t> triangles;  // three indices per triangle

    Bounds bounds() const { return bounds_; }
    // Recomputes the bounds from the vertices (call after editing them).
    void RecalculateBounds();
    // For a mesh that stands for geometry kept elsewhere (a terrain tile's heights).
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    // Area-weighted vertex normals from the triangles; a vertex with no area around it gets a
    // zero normal.
    void RecalculateNormals();
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Whole triangles, every index in range, normals and uvs one per vertex (or none) and
    // finite vertices; `why` says what is wrong.
    bool Validate(std::string* why = nullptr) const;

private:
    Bounds bounds_;
};

}  // namespace aloft
