/*
 * Turns a tile's heights into chunks, shared index lists and culling bounds, all of it in the
 * constructor. A first pass cuts the drawn grid into chunks, finds or builds the two shapes of
 * each and measures its errors, from which the skirt depths follow. A second pass needs those
 * depths: it makes each chunk's full vertices in a scratch list and takes the bounds and steepness
 * of the blocks from them. The vertices are not kept; AppendChunkVertices makes them again on
 * request, in an order that must match the numbers ShapeFor writes into indices_.
 */
#include "platform/render/gl/GlTerrainMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/terrain/TerrainTile.h"

namespace aloft {

namespace {

constexpr float kBelowBaseMetres = 3.0f;  // outer skirts end this far under the tile's base
// The rock shows from a slope of 0.25 less its noise's 0.08; a margin for the rounding.
constexpr float kRockSlope = 0.16f;
// Skirts close the gaps between levels with this to spare, and hang at least this far (for the
// hairline cracks of the rasterizer where edges of different detail meet).
constexpr float kSkirtMarginMetres = 0.25f;
constexpr float kMinSkirtMetres = 1.0f;

// Every step-th index of first..last, and last itself.
std::vector<int> Every(int first, int last, int step) {
    // The loop stops short of last, so last comes in just once even when the step hits it: 0..32
    // by 8 gives 0, 8, 16, 24, 32, and 0..5 by 2 gives 0, 2, 4, 5.
    std::vector<int> out;
    for (int i = first; i < last; i += step) out.push_back(i);
    out.push_back(last);
    return out;
}

// Maps -1..1 onto -32767..32767, so that zero and both ends come out exact; 0.5 becomes 16384. The
// clamp keeps larger inputs from overflowing the 16 bits.
int16_t Snorm(float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

// The last drawn column is pinned to the tile's last sample, which the stride may miss: with 514
// samples and a stride of 2, column 257 is sample 513, where 257 * 2 would lie past the end. The
// last quads are then narrower than the rest.
int GlTerrainMesh::TileColumn(int c) const {
    return c == nx_ - 1 ? sx_ - 1 : c * stride_;
}
int GlTerrainMesh::TileRow(int r) const {
    return r == nz_ - 1 ? sz_ - 1 : r * stride_;
}

// Looks for a shape with the same key and otherwise appends its indices to indices_. It returns a
// number, not a reference, because a later call may reallocate shapes_. The ranges are absolute
// offsets, so indices_ may only grow at its end.
size_t GlTerrainMesh::ShapeFor(int qx, int qz, int vertexStep) {
    for (size_t s = 0; s < shapes_.size(); ++s)
        if (shapes_[s].quadsX == qx && shapes_[s].quadsZ == qz && shapes_[s].step == vertexStep)
            return s;
    Shape shape;
    shape.quadsX = qx, shape.quadsZ = qz, shape.step = vertexStep;
    // Rounded up, so a chunk cut short by the tile's edge gets a smaller last block: 20 quads make
    // blocks 0..8, 8..16 and 16..20.
    const int bx = (qx + kBlockQuads - 1) / kBlockQuads, bz = (qz + kBlockQuads - 1) / kBlockQuads;
    shape.blocksX = bx;
    shape.blocks.resize(static_cast<size_t>(bx) * static_cast<size_t>(bz));
    // Chunk-local columns and rows to their place among the vertices' samples (every
    // vertexStep-th and the last).
    const int w = Samples(qx, vertexStep), h = Samples(qz, vertexStep);
    // The last column need not be a multiple of vertexStep: 5 quads at a step of 2 keep samples 0,
    // 2, 4, 5, so column 5 is place 3, where 5 / 2 would give 2. The other columns asked for are
    // multiples of the level's step, hence of vertexStep, and divide exactly.
    auto col = [&](int c) { return c == qx ? w - 1 : c / vertexStep; };
    auto row = [&](int r) { return r == qz ? h - 1 : r / vertexStep; };
    // 16 bits are enough: a full chunk has 33 x 33 grid vertices and 132 lowered ones, 1221 in
    // all.
    auto at = [&](int c, int r) { return static_cast<uint16_t>(row(r) * w + col(c)); };
    // The lowered copies of the edges, after the grid.
    const int grid = w * h;
    // First row, last row, first column, last column, as AppendChunkVertices writes them. In a
    // full chunk at step 1 they start at 1089, 1122, 1155 and 1188.
    auto lowRow = [&](int r, int c) {  // r is 0 or qz
        return static_cast<uint16_t>(grid + (r == 0 ? 0 : w) + col(c));
    };
    auto lowCol = [&](int c, int r) {  // c is 0 or qx
        return static_cast<uint16_t>(grid + 2 * w + (c == 0 ? 0 : h) + row(r));
    };
    std::vector<uint16_t>& idx = indices_;
    auto skirtQuad = [&](uint16_t p, uint16_t q, uint16_t lp, uint16_t lq) {
        // Both sides: it is seen from either.
        idx.insert(idx.end(), {p, q, lq, p, lq, lp});
        idx.insert(idx.end(), {p, lq, q, p, lp, lq});
    };
    for (int level = 0; level < kLevels; ++level) {
        const int step = 1 << level;
        if (step < vertexStep) continue;  // finer than its vertices: left empty
        const std::vector<int> cs = Every(0, qx, step), rs = Every(0, qz, step);
        // Block after block, so that a whole chunk is still one range.
        for (int b = 0; b < bx * bz; ++b) {
            const int bc0 = (b % bx) * kBlockQuads, br0 = (b / bx) * kBlockQuads;
            const int bc1 = std::min(bc0 + kBlockQuads, qx), br1 = std::min(br0 + kBlockQuads, qz);
            // A quad belongs to the block that holds its first corner. The widest step, 8, equals
            // kBlockQuads and blocks start at multiples of it, so no quad straddles two blocks at
            // any level.
            auto inCols = [&](size_t k) { return cs[k] >= bc0 && cs[k] < bc1; };
            auto inRows = [&](size_t m) { return rs[m] >= br0 && rs[m] < br1; };
            BlockRanges& ranges = shape.blocks[static_cast<size_t>(b)][static_cast<size_t>(level)];
            ranges.quads.first = static_cast<uint32_t>(idx.size());
            for (size_t m = 0; m + 1 < rs.size(); ++m) {
                if (!inRows(m)) continue;
                for (size_t k = 0; k + 1 < cs.size(); ++k) {
                    if (!inCols(k)) continue;
                    const uint16_t p = at(cs[k], rs[m]), q = at(cs[k + 1], rs[m]);
                    const uint16_t s = at(cs[k], rs[m + 1]), t = at(cs[k + 1], rs[m + 1]);
                    // (p2 - p0) x (p1 - p0) up, split along q-s as the height query is.
                    idx.insert(idx.end(), {p, q, s, t, s, q});
                }
            }
            ranges.quads.count = static_cast<uint32_t>(idx.size()) - ranges.quads.first;
            // The skirts along the block's share of each chunk edge, edge after edge, right
            // after its quads (so that a block with all of them is one range).
            for (int side = 0; side < 4; ++side) {
                Range& skirt = ranges.skirt[static_cast<size_t>(side)];
                skirt.first = static_cast<uint32_t>(idx.size());
                // Sides 0 and 1 run along the first and last row, 2 and 3 along the first and last
                // column, the numbering Chunk uses for skirt and neighbour.
                if (side < 2 && (side == 0 ? br0 == 0 : br1 == qz)) {
                    const int r = side == 0 ? 0 : qz;
                    for (size_t k = 0; k + 1 < cs.size(); ++k) {
                        if (!inCols(k)) continue;
                        const int a = cs[k], z = cs[k + 1];
                        skirtQuad(at(a, r), at(z, r), lowRow(r, a), lowRow(r, z));
                    }
                }
                if (side >= 2 && (side == 2 ? bc0 == 0 : bc1 == qx)) {
                    const int c = side == 2 ? 0 : qx;
                    for (size_t m = 0; m + 1 < rs.size(); ++m) {
                        if (!inRows(m)) continue;
                        const int a = rs[m], z = rs[m + 1];
                        skirtQuad(at(c, a), at(c, z), lowCol(c, a), lowCol(c, z));
                    }
                }
                skirt.count = static_cast<uint32_t>(idx.size()) - skirt.first;
            }
        }
    }
    shapes_.push_back(std::move(shape));
    return shapes_.size() - 1;
}

// Compares every tile sample in the chunk with the level's surface interpolated at the same place,
// over the triangles ShapeFor builds. Heights of 0, 3, 0 along a row give level 1 a drawn height
// of 0 in the middle, so an error of 3. The chunk's corner columns and rows must be set first.
void GlTerrainMesh::MeasureErrors(const TerrainTile& tile, Chunk& chunk,
                                  float edge[kLevels][4]) const {
    const std::vector<float>& h = tile.heights();
    auto height = [&](int i, int j) {
        return h[static_cast<size_t>(j) * static_cast<size_t>(sx_) + static_cast<size_t>(i)];
    };
    const int i0 = TileColumn(chunk.c0), i1 = TileColumn(chunk.c1);
    const int j0 = TileRow(chunk.r0), j1 = TileRow(chunk.r1);
    for (int level = 0; level < kLevels; ++level) {
        std::vector<int> xs = Every(chunk.c0, chunk.c1, 1 << level),
                         zs = Every(chunk.r0, chunk.r1, 1 << level);
        // The steps are counted in drawn columns and only then turned into tile samples, so
        // samples that thinning left out are measured too.
        for (int& c : xs) c = TileColumn(c);
        for (int& r : zs) r = TileRow(r);
        float worst = 0.0f;
        float* e = edge[level];
        e[0] = e[1] = e[2] = e[3] = 0.0f;
        // m and k follow the sample into the next quad but stop at the last one, so the far row
        // and column are measured there with v or u at 1 and m + 1 stays in range.
        size_t m = 0;
        for (int j = j0; j <= j1; ++j) {
            while (m + 2 < zs.size() && j >= zs[m + 1]) ++m;
            const float v = static_cast<float>(j - zs[m]) / static_cast<float>(zs[m + 1] - zs[m]);
            size_t k = 0;
            for (int i = i0; i <= i1; ++i) {
                while (k + 2 < xs.size() && i >= xs[k + 1]) ++k;
                const float u =
                    static_cast<float>(i - xs[k]) / static_cast<float>(xs[k + 1] - xs[k]);
                const float h00 = height(xs[k], zs[m]), h10 = height(xs[k + 1], zs[m]);
                const float h01 = height(xs[k], zs[m + 1]), h11 = height(xs[k + 1], zs[m + 1]);
                // The two triangles of the quad, split from (1, 0) to (0, 1).
                const float drawn = u + v <= 1.0f
                                        ? h00 + u * (h10 - h00) + v * (h01 - h00)
                                        : h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
                const float off = std::fabs(drawn - height(i, j));
                worst = std::max(worst, off);
                // On an edge both formulas reduce to the straight line between the edge's two
                // samples, so the chunks on either side find the same gap, but for rounding. A
                // corner counts towards both of its edges.
                if (j == j0) e[0] = std::max(e[0], off);
                if (j == j1) e[1] = std::max(e[1], off);
                if (i == i0) e[2] = std::max(e[2], off);
                if (i == i1) e[3] = std::max(e[3], off);
            }
        }
        chunk.error[static_cast<size_t>(level)] = worst;
    }
}

GlTerrainMesh::GlTerrainMesh(const TerrainTile& tile) {
    sx_ = tile.samplesX(), sz_ = tile.samplesZ();
    // Without two samples a side there is no quad to draw. The mesh then stays empty: no chunks,
    // and vertex counts of zero.
    if (sx_ < 2 || sz_ < 2 || !tile.built()) return;
    // Division rounded up, from the longer side, so both axes share one stride: 513 samples give
    // (512 + 511) / 512 = 1, 514 give 2, and 1025 give 2 with 513 of them drawn.
    stride_ = std::max(1, (std::max(sx_, sz_) - 1 + kMaxSide - 2) / (kMaxSide - 1));
    nx_ = static_cast<int>(Every(0, sx_ - 1, stride_).size());
    nz_ = static_cast<int>(Every(0, sz_ - 1, stride_).size());
    dx_ = tile.size.x / static_cast<float>(sx_ - 1);
    dz_ = tile.size.z / static_cast<float>(sz_ - 1);
    spacing_ = std::max(dx_, dz_) * static_cast<float>(stride_);

    for (int c0 = 0; c0 < nx_ - 1; c0 += kChunkQuads)
        for (int r0 = 0; r0 < nz_ - 1; r0 += kChunkQuads) {
            Chunk chunk;
            chunk.c0 = c0, chunk.r0 = r0;
            // Neighbouring chunks share their border column: 0..32 is followed by 32..64, and each
            // has its own vertices on column 32.
            chunk.c1 = std::min(c0 + kChunkQuads, nx_ - 1);
            chunk.r1 = std::min(r0 + kChunkQuads, nz_ - 1);
            const int qx = chunk.c1 - c0, qz = chunk.r1 - r0;
            chunk.shape = ShapeFor(qx, qz, 1);
            chunk.coarseShape = ShapeFor(qx, qz, kCoarseStep);
            // The running totals serve as offsets, so a buffer holding every chunk must be filled
            // in the order of chunks_.
            chunk.firstVertex = vertexCount_;
            vertexCount_ += VertexCount(qx, qz);
            maxChunkVertices_ = std::max(maxChunkVertices_, VertexCount(qx, qz));
            chunk.firstCoarseVertex = coarseVertexCount_;
            coarseVertexCount_ += VertexCount(qx, qz, kCoarseStep);
            float edge[kLevels][4];
            MeasureErrors(tile, chunk, edge);
            // The largest gap of all levels is taken, so the skirt is deep enough whichever levels
            // meet at the edge and the vertices need not change with the level. A gap of 3 m gives
            // 3.25 m; a flat edge gets 1 m.
            for (size_t side = 0; side < 4; ++side) {
                float gap = 0.0f;
                for (const auto& e : edge) gap = std::max(gap, e[side]);
                chunk.skirt[side] = std::max(kMinSkirtMetres, gap + kSkirtMarginMetres);
            }
            chunks_.push_back(chunk);
        }
    // Neighbours across each edge, chunks being numbered along z first.
    const int chunksX = (nx_ - 2) / kChunkQuads + 1, chunksZ = (nz_ - 2) / kChunkQuads + 1;
    for (int cx = 0; cx < chunksX; ++cx)
        for (int cz = 0; cz < chunksZ; ++cz) {
            // Must match the loops above, where x is the outer one. With 16 chunks along z, cx 2
            // and cz 3 make number 35, with 34 and 36 beside it along z and 19 and 51 along x.
            const int k = cx * chunksZ + cz;
            chunks_[static_cast<size_t>(k)].neighbour = {
                cz > 0 ? k - 1 : -1, cz + 1 < chunksZ ? k + 1 : -1, cx > 0 ? k - chunksZ : -1,
                cx + 1 < chunksX ? k + chunksZ : -1};
        }

    // Blocks and bounds, from the drawn samples.
    const std::vector<float>& h = tile.heights();
    auto height = [&](int c, int r) {
        return h[static_cast<size_t>(TileRow(r)) * static_cast<size_t>(sx_) +
                 static_cast<size_t>(TileColumn(c))];
    };
    std::vector<Vertex> scratch;
    for (Chunk& chunk : chunks_) {
        const Shape& shape = shapes_[chunk.shape];
        scratch.clear();
        AppendChunkVertices(tile, chunk, scratch);
        const int w = shape.quadsX + 1;
        auto normalY = [&](int c, int r) {  // chunk-local
            return static_cast<float>(scratch[static_cast<size_t>(r * w + c)].normal[1]) / 32767.0f;
        };
        // The deepest of the four skirts stands for all of them, even in blocks that have none, so
        // the bounds can only come out too large.
        const float deepest = *std::max_element(chunk.skirt.begin(), chunk.skirt.end());
        chunk.firstBlock = blocks_.size();
        chunk.blockCount = shape.blocks.size();
        float chunkLo = 1e30f, chunkHi = -1e30f;
        for (size_t b = 0; b < shape.blocks.size(); ++b) {
            const int bc0 = static_cast<int>(b) % shape.blocksX * kBlockQuads,
                      br0 = static_cast<int>(b) / shape.blocksX * kBlockQuads;
            const int bc1 = std::min(bc0 + kBlockQuads, shape.quadsX),
                      br1 = std::min(br0 + kBlockQuads, shape.quadsZ);
            float lo = 1e30f, hi = -1e30f, minNormalY = 1.0f;
            // Both ends are included, so adjoining blocks share their border samples. A coarser
            // level takes its corners from among these same samples, so one set of bounds holds
            // the block at every level.
            for (int r = br0; r <= br1; ++r)
                for (int c = bc0; c <= bc1; ++c) {
                    const float y = height(chunk.c0 + c, chunk.r0 + r);
                    lo = std::min(lo, y), hi = std::max(hi, y);
                    minNormalY = std::min(minNormalY, normalY(c, r));
                }
            chunkLo = std::min(chunkLo, lo), chunkHi = std::max(chunkHi, hi);
            // The tile's outer skirts are cliffs: rock.
            const int gc0 = chunk.c0 + bc0, gr0 = chunk.r0 + br0;
            const int gc1 = chunk.c0 + bc1, gr1 = chunk.r0 + br1;
            const bool outer = gc0 == 0 || gr0 == 0 || gc1 == nx_ - 1 || gr1 == nz_ - 1;
            // The bounds must hold the skirts too. With a lowest sample of 2 m and a depth of 1 m,
            // an inner block reaches down to 1 m and an outer one to -3 m.
            const float low = outer ? std::min(lo - deepest, -kBelowBaseMetres) : lo - deepest;
            const float* pa = scratch[static_cast<size_t>(br0 * w + bc0)].position;
            const float* pz = scratch[static_cast<size_t>(br1 * w + bc1)].position;
            const Vec3 a{pa[0], low, pa[2]}, z{pz[0], hi, pz[2]};
            Block block;
            block.center = (a + z) * 0.5f;
            block.radius = (z - a).Length() * 0.5f;
            // 1 - normal.y is 0 on flat ground and passes 0.16 at about 33 degrees. One vertex
            // that steep is enough to mark the block.
            block.rock = outer || 1.0f - minNormalY > kRockSlope;
            block.top = hi;
            blocks_.push_back(block);
        }
        const float* pa = scratch.front().position;
        const float* pz = scratch[static_cast<size_t>(w * (shape.quadsZ + 1) - 1)].position;
        const bool outer =
            chunk.c0 == 0 || chunk.r0 == 0 || chunk.c1 == nx_ - 1 || chunk.r1 == nz_ - 1;
        const float low =
            outer ? std::min(chunkLo - deepest, -kBelowBaseMetres) : chunkLo - deepest;
        const Vec3 a{pa[0], low, pa[2]}, z{pz[0], chunkHi, pz[2]};
        chunk.center = (a + z) * 0.5f;
        chunk.radius = (z - a).Length() * 0.5f;
    }
}

// The tile must be the one the mesh was built from, since sx_, stride_ and dx_ are used to read
// its heights, and chunk.skirt must already be set.
void GlTerrainMesh::AppendChunkVertices(const TerrainTile& tile, const Chunk& chunk,
                                        std::vector<Vertex>& out, int step) const {
    const std::vector<float>& h = tile.heights();
    auto height = [&](int i, int j) {
        return h[static_cast<size_t>(j) * static_cast<size_t>(sx_) + static_cast<size_t>(i)];
    };
    auto top = [&](int c, int r, Vec3* normal) {
        const int i = TileColumn(c), j = TileRow(r);
        // The slope reaches one drawn sample to either side, held to the tile but not to the
        // chunk, and ignores step. So a border vertex gets the same normal from both chunks and in
        // both layouts; otherwise the shading would show seams. At the tile's edge the span is
        // one-sided, hence the division by i1 - i0. A rise of 2 m over 4 m along x gives gx = 0.5
        // and the normal (-0.447, 0.894, 0).
        const int i0 = std::max(i - stride_, 0), i1 = std::min(i + stride_, sx_ - 1);
        const int j0 = std::max(j - stride_, 0), j1 = std::min(j + stride_, sz_ - 1);
        const float gx = (height(i1, j) - height(i0, j)) / (static_cast<float>(i1 - i0) * dx_);
        const float gz = (height(i, j1) - height(i, j0)) / (static_cast<float>(j1 - j0) * dz_);
        *normal = Vec3{-gx, 1.0f, -gz}.Normalized();
        // The last sample sits exactly on the far edge, whatever the rounding of i * dx.
        return Vec3{i == sx_ - 1 ? tile.size.x : static_cast<float>(i) * dx_, height(i, j),
                    j == sz_ - 1 ? tile.size.z : static_cast<float>(j) * dz_};
    };
    auto push = [&](Vec3 p, Vec3 n) {
        out.push_back({{p.x, p.y, p.z}, {Snorm(n.x), Snorm(n.y), Snorm(n.z), 0}});
    };
    const std::vector<int> cs = Every(chunk.c0, chunk.c1, step),
                           rs = Every(chunk.r0, chunk.r1, step);
    for (int r : rs)
        for (int c : cs) {
            Vec3 n;
            const Vec3 p = top(c, r, &n);
            push(p, n);
        }
    auto lowered = [&](int c, int r, float skirt) {
        Vec3 n;
        Vec3 p = top(c, r, &n);
        // The test is on the vertex, not the edge: where an inner edge runs into the tile's
        // border, its end vertex is treated as cliff too. Other lowered vertices keep the ground's
        // normal, so a skirt is lit like the edge it hangs from.
        const bool outer = r == 0 || c == 0 || r == nz_ - 1 || c == nx_ - 1;
        p.y = outer ? std::min(p.y - skirt, -kBelowBaseMetres) : p.y - skirt;
        // The tile's outer skirts are its cliffs: they face outwards.
        if (outer)
            n = Vec3{c == 0 ? -1.0f : (c == nx_ - 1 ? 1.0f : 0.0f), 0.0f,
                     r == 0 ? -1.0f : (r == nz_ - 1 ? 1.0f : 0.0f)}
                    .Normalized();
        push(p, n);
    };
    // Each corner is written once for its row and once for its column, because the two edges may
    // hang to different depths.
    for (int side : {0, 1})
        for (int c : cs)
            lowered(c, side == 0 ? chunk.r0 : chunk.r1, chunk.skirt[static_cast<size_t>(side)]);
    for (int side : {2, 3})
        for (int r : rs)
            lowered(side == 2 ? chunk.c0 : chunk.c1, r, chunk.skirt[static_cast<size_t>(side)]);
}

}  // namespace aloft
