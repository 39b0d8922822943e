#pragma once

#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Vec3.h"
#include "platform/render/gl/GlTerrainMesh.h"

namespace aloft {

class Camera;
class GlProgram;
class TerrainTile;
struct GlView;

// The builds of the terrain's lit shader (GlShaders::LitOptions), each with the tile's material
// uniforms set: `build[shadowed][fine][rockAndSnow]`, by whether a shadow can reach the ground
// drawn (null where the view has no shadows), the noise it still shows at its distance and
// whether any of it is steep enough for rock or high enough for snow.
struct GlTerrainPrograms {
    GlProgram* build[2][3][2] = {};
    GlProgram* Get(bool shadowed, int fine, bool rockAndSnow) const {
        return build[shadowed][fine][rockAndSnow];
    }
    // Calls f on every build there is, once (one build may serve several places).
    template <typename F>
    void ForEach(F&& f) const {
        GlProgram* const* all = &build[0][0][0];
        constexpr size_t kCount = sizeof(build) / sizeof(build[0][0][0]);
        for (size_t i = 0; i < kCount; ++i)
            if (all[i] && std::find(all, all + i, all[i]) == all + i) f(*all[i]);
    }
};

// Terrain tiles drawn straight from their height fields (GlTerrainMesh), in chunks of 32 x 32
// quads that are culled against each view and drawn at one of four levels of detail (every 1st,
// 2nd, 4th or 8th sample), each view choosing a chunk's level by its distance:
// - full detail within kFullDetailMetres of the camera, whatever the screen's resolution, so the
//   ground under and around the aircraft never changes;
// - beyond, the coarsest level whose quads span at most kTargetPixels on screen at the chunk's
//   nearest point (ChooseLevel), and never one whose surface strays from the tile's by more
//   than kMaxErrorPixels there, so no far hill loses its outline;
// - a chunk keeps its level until the ideal one has moved a fifth of a level past it, so a
//   camera hovering at a boundary does not make it flicker between two.
// Each chunk is stored as blocks of 8 x 8 quads, culled one by one and each drawn with the
// cheapest build of the shader that shows it exactly: the software renderer pays for every
// noise layer and shadow lookup of the build in every pixel, so a chunk-wide choice paid for the
// nearest corner's detail, the shadow's lookups and the rock's noise over 375 m of ground.
// Skirts hang from a chunk's edges where the neighbour is drawn at another level (or not at
// all) to hide the cracks between them; at the tile's outer edge they reach below its base, so
// the tile never shows daylight underneath. Normals come from the full height field, so the
// lighting does not change with the detail.
// The vertex buffer holds every chunk's coarse copy (GlTerrainMesh), which draws the levels from
// 1 up, and a few slots of full grids: a chunk drawn at full detail is given one in the frame that
// first needs it (before it is drawn: the picture never waits for it), and keeps it until no view
// has drawn it at full detail for kFullIdleFrames, so a chunk at the boundary does not come and go.
// The slots grow in number as needed; the buffer holds about a third of every full grid.
class GlTerrain {
public:
    static constexpr int kLevels = GlTerrainMesh::kLevels;
    static constexpr float kTargetPixels = 32.0f;
    static constexpr float kFullDetailMetres = 500.0f;
    static constexpr float kMaxErrorPixels = 2.0f;
    static constexpr float kHysteresisLevels = 0.2f;
    static constexpr long long kFullIdleFrames = 120;

    GlTerrain() = default;
    ~GlTerrain();
    GlTerrain(const GlTerrain&) = delete;
    GlTerrain& operator=(const GlTerrain&) = delete;

    // Draws the tile, whose snow line (world y) is `snowLine`; which program is in use
    // afterwards is left open.
    void Draw(const TerrainTile& tile, const GlView& view, const GlTerrainPrograms& programs,
              float snowLine);
    // The terrain noise level (LitOptions::fine) that draws ground at least `nearest` metres
    // from the camera exactly as the full shader does: the layers left out are flat there.
    static int FineLevel(const GlView& view, float nearest);
    // The level of detail of a chunk whose nearest point is `nearest` metres from a camera that
    // sees `metresPerPixel` (per metre of distance; orthographic: metres), drawn at `previous`
    // in that view's last frame (-1: none). Drawn samples lie `spacing` metres apart.
    static int ChooseLevel(const GlTerrainMesh::Chunk& chunk, float spacing, float nearest,
                           float metresPerPixel, bool orthographic, int previous);
    // Frees tiles not drawn for a while (or gone).
    void EndFrame();
    // Bytes of the buffers all terrain holds (vertices and indices), over every renderer.
    static size_t BufferBytes();
    // Chunks of all tiles holding their full grids now, over every renderer.
    static size_t FullChunks();

private:
    struct Entry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::unique_ptr<GlTerrainMesh> mesh;
        // Each camera's level for every chunk in its last frame (-1: not drawn).
        std::map<const Camera*, std::vector<int8_t>> levels;
        const float* heights = nullptr;
        size_t bytes = 0, indexBytes = 0;
        long long lastUsed = 0;
        // Each chunk's slot of the full grids (-1: none) and the last frame it was drawn at
        // full detail; the slots free and in all.
        std::vector<int> slot;
        std::vector<long long> fullUsed;
        std::vector<int> freeSlots;
        int slots = 0;
    };
    using Key = std::pair<uint32_t, uint32_t>;  // object slot and generation of the tile

    static void Build(const TerrainTile& tile, Entry& e);
    static void Free(Entry& e);
    // The vertex buffer with room for `slots` full grids, the coarse copies and the grids held
    // kept (the buffer is new: each vertex array records its buffer).
    static void Allocate(Entry& e, int slots);
    // Gives chunk k of the tile a full grid, or frees the grids not drawn for a while.
    void HoldFullGrid(const TerrainTile& tile, Entry& e, size_t k);
    void ReleaseIdleGrids(Entry& e);
    static GLint SlotVertex(const Entry& e, int slot) {
        return static_cast<GLint>(e.mesh->coarseVertexCount() +
                                  static_cast<uint32_t>(slot) * e.mesh->maxChunkVertices());
    }

    std::map<Key, Entry> entries_;
    long long frame_ = 0;
    struct Visible {
        float distance;  // metres from the camera to the block's bounding sphere
        GLsizei count;
        size_t offset;  // bytes into the index buffer
        GLint baseVertex;
        GlProgram* program;
        int rank;  // the build's place in the drawing order
    };
    void Submit(const Entry& e);
    std::vector<Visible> order_;
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
    std::vector<GLint> baseVertices_;
    std::vector<GlTerrainMesh::Vertex> scratch_;
};

}  // namespace aloft
