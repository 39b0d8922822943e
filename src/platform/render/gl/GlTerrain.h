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
// uniforms set: `build[shadowed][fine][rockAndSnow]`, by whether a shadow can reach the ground
// drawn (null where the view has no shadows), the noise it still shows at its distance and
// whether any of it is steep enough for rock or high enough for snow.
struct GlTerrainPrograms {
    GlProgram* build[2][3][2] = {};
    GlProgram* Get(bool shadowed, int fine, bool rockAndSnow) const {
        return build[shadowed][fine][rockAndSnow];
    }
    // Calls f on every build there is.
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& byShadow : build)
            for (const auto& byFine : byShadow)
                for (GlProgram* p : byFine)
                    if (p) f(*p);
    }
};

// Terrain tiles drawn straight from their height fields, in chunks of 32 x 32 quads that are
// culled against each view and drawn at one of four levels of detail (every 1st, 2nd, 4th or
// 8th sample) so that a quad covers about kTargetPixels on screen. Each chunk is stored as
// blocks of 8 x 8 quads, culled one by one and each drawn with the cheapest build of the shader
// that shows it exactly: the software renderer pays for every noise layer and shadow lookup of
// the build in every pixel, so a chunk-wide choice paid for the nearest corner's detail, the
// shadow's lookups and the rock's noise over 375 m of ground. Skirts hang from every
// chunk's edges to hide the cracks between neighbours of different detail; at the tile's
// outer edge they reach below its base, so the tile never shows daylight underneath. Big
// height fields are thinned to at most kMaxSide samples a side. Normals come from the full
// height field, so the lighting does not change with the detail.
class GlTerrain {
public:
    static constexpr int kChunkQuads = 32;
    static constexpr int kBlockQuads = 8;
    static constexpr int kLevels = 4;
    static constexpr int kMaxSide = 513;
    static constexpr float kTargetPixels = 16.0f;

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
    // Frees tiles not drawn for a while (or gone).
    void EndFrame();

private:
    struct Block {
        Vec3 center;  // in the tile's frame
        float radius = 0.0f;
        bool rock = false;  // some of it is steep enough for the rock's noise to show
        float top = 0.0f;   // its highest sample, in the tile's frame
        GLsizei count[kLevels] = {};
        size_t offset[kLevels] = {};  // bytes into the index buffer
    };
    struct Chunk {
        Vec3 center;  // in the tile's frame
        float radius = 0.0f;
        size_t firstBlock = 0, blockCount = 0;
    };
    struct Entry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::vector<Chunk> chunks;
        std::vector<Block> blocks;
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
        float distance;  // metres from the camera to the block's bounding sphere
        GLsizei count;
        size_t offset;
        GlProgram* program;
        int rank;  // the build's place in the drawing order
    };
    void Submit();
    std::vector<Visible> order_;
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
};

}  // namespace aloft
