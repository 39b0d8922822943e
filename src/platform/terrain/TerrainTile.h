#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class Mesh;

// A square patch of ground: a height field from a 16-bit greyscale PNG or generated from
// noise. The tile is axis-aligned; its node's world position is the corner of least x and z,
// and the node's y is the tile's base (put it at 0 where the wind compares ground heights with
// world y). Heights are built in onLoad, so other components can read them from onStart on;
// they never change afterwards, and heights() stays at the same address for the tile's life
// (the physics collider keeps a pointer to it).
//
// Drawing: a MeshRenderer on the same node whose mesh is left unset is given mesh() at load:
// the tile's name and bounds only, since the renderer draws tiles from their heights; the
// triangles are made by BuildMesh when something asks for them.
class TerrainTile : public Component {
public:
    static constexpr int kMaxResolution = 4097;
    static constexpr int kMaxMeshSide = 257;  // vertices a side of the drawing mesh

    // --- authored
    std::string heightmap;  // PNG path relative to the scene's assets folder; empty: generated
    Vec3 size{1000.0f, 200.0f,
              1000.0f};         // metres: x extent, height of a full-white sample, z extent
    int resolution = 257;       // samples a side when generated, 2..4097
    int seed = 1;               // generated terrain
    float hillScale = 450.0f;   // metres: wavelength of the broadest hills
    int octaves = 5;            // noise layers, 1..12; each halves the wavelength
    float roughness = 0.35f;    // 0..1: share of each layer kept in the next finer one
    float ridgeAmount = 0.55f;  // 0..1: 0 rolling hills only, 1 ridges only
    float ridgeScale = 500.0f;  // metres between neighbouring ridges
    float ridgeHeading =
        90.0f;  // degrees the crests run: 0 along +z, 90 along +x (faces a wind along z)
    float flatRadius = 50.0f;         // metres: level site for a runway or launch; 0 for none
    Vec2 flatCenter{500.0f, 500.0f};  // metres from the tile's corner along x and z
    float flatBlend = 80.0f;          // metres over which the site merges into the hills
    // Metres over which the ground sinks smoothly to the base at the tile's edges, so it meets
    // the level plain around it instead of ending in cliffs; 0 keeps the edges as they are.
    float edgeBlend = 0.0f;

    void onLoad() override;
    // Builds the height field if it is not built yet (for tiles made in code). Bad fields or a
    // bad heightmap throw LoadError naming the scene file, the node and the heightmap.
    void Build();
    bool built() const { return !heights_.empty(); }
    // For tiles made in code (tests, tools): these heights, metres above the base, row-major
    // [z * samplesX + x], instead of what Build would make. Only before the tile is built (a
    // physics collider keeps the heights' address); at least 2 samples a side.
    void SetHeights(int samplesX, int samplesZ, std::vector<float> metres);

    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    // Metres above the tile's base, row-major [z * samplesX + x]; x along +x, z along +z.
    const std::vector<float>& heights() const { return heights_; }
    float minHeight() const { return minHeight_; }  // metres above the base
    float maxHeight() const { return maxHeight_; }

    // The corner of least x and z at the base: the node's world position.
    Vec3 origin() const;
    // The point's x and z lie on the tile (edges included).
    bool Covers(Vec3 worldPosition) const;
    // Surface height in world y at the world x and z; outside the tile, that of the nearest
    // edge. Each grid quad is two triangles split along the diagonal from (i+1, j) to
    // (i, j+1), as in the physics height field. An unbuilt tile reads as flat at its base.
    float SampleHeight(Vec3 worldPosition) const;
    // Unit, up-facing normal of the same triangle.
    Vec3 SampleNormal(Vec3 worldPosition) const;
    // What the tile's MeshRenderer holds (null until built): no vertices, the bounds of
    // BuildMesh's and a source naming the tile, which dumps show. The same mesh for the
    // tile's life.
    std::shared_ptr<Mesh> mesh() const;
    // A new mesh of the surface in the node's frame (kept by nobody but the caller: about
    // 3.7 MB at the largest): at most kMaxMeshSide vertices a side (every n-th sample of a
    // big tile, edges kept), triangles wound up, normals and uvs (0..1 over x, z).
    std::shared_ptr<Mesh> BuildMesh() const;

    // The active, enabled tiles in the node's sub-tree (the node included), in scene order.
    static std::vector<TerrainTile*> ActiveTilesUnder(const SceneNode& node);
    // The first active tile in scene order whose footprint holds the point's x and z, or null.
    // Walks the whole scene: per-frame work should keep the list of ActiveTilesUnder instead.
    static TerrainTile* TileAt(const Scene& scene, Vec3 worldPosition);

    static void Reflect(Reflection<TerrainTile>& r);

private:
    [[noreturn]] void Fail(const char* field, const std::string& message) const;
    void Validate() const;
    void BlendEdges();
    // Finds the triangle under local (x, z) metres, clamped to the tile: its height above the
    // base and, when asked, its slopes along x and z.
    float LocalHeight(float x, float z, float* slopeX, float* slopeZ) const;

    int samplesX_ = 0;
    int samplesZ_ = 0;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    std::vector<float> heights_;
    mutable std::shared_ptr<Mesh> mesh_;
};

}  // namespace aloft
