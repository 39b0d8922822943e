#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Vec3.h"

namespace aloft {

class GlProgram;
class TerrainTile;
struct GlView;

// The builds of the terrain's lit shader (GlShaders::LitOptions), each with the tile's material
// uniforms set: `shadowed` (may be null) for chunks a shadow can reach, `byFine[f]` for the
// others by the noise they still show at their distance.
struct GlTerrainPrograms {
    GlProgram* shadowed = nullptr;
    GlProgram* byFine[3] = {};
};

// Terrain tiles drawn straight from their height fields, in chunks of 32 x 32 quads that are
// culled against each view and drawn at one of four levels of detail (every 1st, 2nd, 4th or
// 8th sample) so that a quad covers about kTargetPixels on screen. Skirts hang from every
// chunk's edges to hide the cracks between neighbours of different detail; at the tile's
// outer edge they reach below its base, so the tile never shows daylight underneath. Big
// height fields are thinned to at most kMaxSide samples a side. Normals come from the full
// height field, so the lighting does not change with the detail.
class GlTerrain {
public:
    static constexpr int kChunkQuads = 32;
    static constexpr int kLevels = 4;
    static constexpr int kMaxSide = 513;
    static constexpr float kTargetPixels = 16.0f;

    GlTerrain() = default;
    ~GlTerrain();
    GlTerrain(const GlTerrain&) = delete;
    GlTerrain& operator=(const GlTerrain&) = delete;

    // Draws the tile; which program is in use afterwards is left open.
    void Draw(const TerrainTile& tile, const GlView& view, const GlTerrainPrograms& programs);
    // The terrain noise level (LitOptions::fine) that draws ground at least `nearest` metres
    // from the camera exactly as the full shader does: the layers left out are flat there.
    static int FineLevel(const GlView& view, float nearest);
    // Frees tiles not drawn for a while (or gone).
    void EndFrame();

private:
    struct Chunk {
        Vec3 center;  // in the tile's frame
        float radius = 0.0f;
        GLsizei count[kLevels] = {};
        size_t offset[kLevels] = {};  // bytes into the index buffer
    };
    struct Entry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::vector<Chunk> chunks;
        float spacing = 1.0f;  // metres between drawn samples
        const float* heights = nullptr;
        long long lastUsed = 0;
    };
    using Key = std::pair<uint32_t, uint32_t>;  // object slot and generation of the tile

    static void Build(const TerrainTile& tile, Entry& e);
    static void Free(Entry& e);

    std::map<Key, Entry> entries_;
    long long frame_ = 0;
    struct Visible {
        float distance;  // metres from the camera to the chunk's bounding sphere
        GLsizei count;
        size_t offset;
        int program;  // 0..2 byFine, 3 shadowed
    };
    void Submit(int program);
    std::vector<Visible> order_;
    const GlTerrainPrograms* programs_ = nullptr;  // while Draw submits
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
};

}  // namespace aloft
