#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Vec3.h"

namespace aloft {

class TerrainTile;

// A tile's ground as GlTerrain draws it, worked out on the CPU (no OpenGL here). The height
// field, thinned to at most kMaxSide samples a side, is cut into chunks of kChunkQuads quads a
// side; each chunk keeps its own vertices (its grid, then its edges again, lowered, for the
// skirts), so that one index list per chunk shape serves every chunk of that shape at every
// level of detail (every 1st, 2nd, 4th or 8th sample) and no chunk holds more than its own
// ground. A chunk's index ranges are kept per block of kBlockQuads quads, so that blocks can be
// culled and shaded one by one, a chunk's blocks side by side at each level, and each block's
// skirts apart from its quads: neighbours drawn at the same level share their edge's vertices
// and need none.
//
// A coarse level's square quads are unions of the full grid's triangles (the split of a coarse
// quad runs along the fine quads' split), so a level's height error is largest at a sample:
// `error` is measured at every sample of the tile, and nothing drawn at that level lies farther
// from the tile's own surface (where a tile's side is no multiple of the step, its last, narrower
// quads are measured at their samples all the same). Two neighbours share their edge's samples
// at every level, so where they meet at different levels the gap between them is at most the
// coarser edge's error at a sample of the finer one: each skirt hangs that deep below its edge.
//
// Every chunk's vertices come in two layouts: the full grid, which every level can draw, and a
// coarse copy of every kCoarseStep-th sample (and the last), which the levels from 1 up draw with
// the very same vertices, corners and triangles, in the same order: the renderer keeps the
// coarse copy of every chunk and the full grid only of those drawn at full detail.
class GlTerrainMesh {
public:
    static constexpr int kChunkQuads = 32;
    static constexpr int kBlockQuads = 8;
    static constexpr int kLevels = 4;
    static constexpr int kMaxSide = 513;
    static constexpr int kCoarseStep = 2;
    static constexpr int kFirstCoarseLevel = 1;  // the first level the coarse copy draws

    struct Vertex {
        float position[3];  // in the tile's frame
        int16_t normal[4];  // unit normal, signed normalised; w unused
    };
    struct Range {
        uint32_t first = 0, count = 0;  // into indices()
    };
    struct Block {
        Vec3 center;  // in the tile's frame
        float radius = 0.0f;
        bool rock = false;  // some of it is steep enough for the rock's noise to show
        float top = 0.0f;   // its highest sample, in the tile's frame
    };
    struct Chunk {
        Vec3 center;  // in the tile's frame
        float radius = 0.0f;
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;  // first and last column and row of the drawn grid
        size_t shape = 0;                    // into shapes(): the full grid's
        size_t coarseShape = 0;              // into shapes(): the coarse copy's
        uint32_t firstVertex = 0;            // into the full grids, chunk after chunk
        uint32_t firstCoarseVertex = 0;      // into the coarse copies, chunk after chunk
        size_t firstBlock = 0, blockCount = 0;
        // Metres: the farthest any point of each level's surface lies from the tile's (level 0
        // is exact unless the tile was thinned).
        std::array<float, kLevels> error{};
        // Metres the skirts hang below each edge (first row, last row, first column, last
        // column); at the tile's outer edges they reach below its base too.
        std::array<float, 4> skirt{};
        // The chunk across each edge (as skirt), or -1 at the tile's edge.
        std::array<int, 4> neighbour{-1, -1, -1, -1};
    };
    // A block's triangles at one level: its quads, and its skirts along each chunk edge it
    // lies on (empty elsewhere), the skirts right after the quads.
    struct BlockRanges {
        Range quads;
        std::array<Range, 4> skirt;
    };
    // The index ranges shared by every chunk of quadsX x quadsZ quads whose vertices hold every
    // step-th sample (1: the full grid; kCoarseStep: the coarse copy, whose ranges below
    // kFirstCoarseLevel are empty): blocks[b][level], its blocks counted along the columns first.
    struct Shape {
        int quadsX = 0, quadsZ = 0, blocksX = 0, step = 1;
        std::vector<std::array<BlockRanges, kLevels>> blocks;
    };

    explicit GlTerrainMesh(const TerrainTile& tile);

    // Vertices of one chunk (VertexCount of them), appended to `out`: its grid of every
    // step-th sample (1 or kCoarseStep) row by row, then its lowered edges: the first row, the
    // last row, the first column, the last column.
    void AppendChunkVertices(const TerrainTile& tile, const Chunk& chunk, std::vector<Vertex>& out,
                             int step = 1) const;
    static uint32_t VertexCount(int quadsX, int quadsZ, int step = 1) {
        const int w = Samples(quadsX, step), h = Samples(quadsZ, step);
        return static_cast<uint32_t>(w * h + 2 * w + 2 * h);
    }
    // Samples along `quads` quads taking every step-th and the last.
    static int Samples(int quads, int step) { return (quads + step - 1) / step + 1; }

    const std::vector<Chunk>& chunks() const { return chunks_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<Shape>& shapes() const { return shapes_; }
    // Chunk-local vertex numbers (add the chunk's firstVertex).
    const std::vector<uint16_t>& indices() const { return indices_; }
    uint32_t vertexCount() const { return vertexCount_; }              // of the full grids
    uint32_t coarseVertexCount() const { return coarseVertexCount_; }  // of the coarse copies
    uint32_t maxChunkVertices() const { return maxChunkVertices_; }    // one chunk's full grid
    float spacing() const { return spacing_; }  // metres between drawn samples
    int stride() const { return stride_; }      // tile samples between drawn samples
    int columns() const { return nx_; }         // drawn samples a side
    int rows() const { return nz_; }

private:
    size_t ShapeFor(int quadsX, int quadsZ, int step);
    int TileColumn(int c) const;  // the tile sample under drawn column c
    int TileRow(int r) const;
    // The largest distance between each level's surface over the chunk and the tile's
    // samples (Chunk::error); along each edge too, in `edge` (as Chunk::skirt).
    void MeasureErrors(const TerrainTile& tile, Chunk& chunk, float edge[kLevels][4]) const;

    std::vector<Chunk> chunks_;
    std::vector<Block> blocks_;
    std::vector<Shape> shapes_;
    std::vector<uint16_t> indices_;
    uint32_t vertexCount_ = 0, coarseVertexCount_ = 0, maxChunkVertices_ = 0;
    int stride_ = 1, nx_ = 0, nz_ = 0, sx_ = 0, sz_ = 0;
    float spacing_ = 1.0f, dx_ = 1.0f, dz_ = 1.0f;
};

}  // namespace aloft
