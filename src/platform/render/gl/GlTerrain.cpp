#include "platform/render/gl/GlTerrain.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Mat4.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlView.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneNode.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {

namespace {

constexpr long long kIdleFrames = 300;
constexpr float kBelowBaseMetres = 3.0f;  // outer skirts end this far under the tile's base

// Every step-th index of 0..last, and last itself.
std::vector<int> Every(int first, int last, int step) {
    std::vector<int> out;
    for (int i = first; i < last; i += step) out.push_back(i);
    out.push_back(last);
    return out;
}

}  // namespace

GlTerrain::~GlTerrain() {
    for (auto& [key, e] : entries_) Free(e);
}

void GlTerrain::Free(Entry& e) {
    if (!e.vao) return;
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ebo);
    e = {};
}

void GlTerrain::Build(const TerrainTile& tile, Entry& e) {
    const int sx = tile.samplesX(), sz = tile.samplesZ();
    const std::vector<float>& h = tile.heights();
    const int stride = std::max(1, (std::max(sx, sz) - 1 + kMaxSide - 2) / (kMaxSide - 1));
    const std::vector<int> cols = Every(0, sx - 1, stride), rows = Every(0, sz - 1, stride);
    const int nx = static_cast<int>(cols.size()), nz = static_cast<int>(rows.size());
    const float dx = tile.size.x / static_cast<float>(sx - 1),
                dz = tile.size.z / static_cast<float>(sz - 1);
    e.spacing = std::max(dx, dz) * static_cast<float>(stride);
    auto height = [&](int i, int j) {
        return h[static_cast<size_t>(j) * static_cast<size_t>(sx) + static_cast<size_t>(i)];
    };

    // Positions and normals, then the same points lowered for the skirts.
    const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(nz);
    std::vector<float> v(n * 2 * 6);
    const float skirt = std::max(2.0f, 0.05f * (tile.maxHeight() - tile.minHeight()));
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nx; ++c) {
            const int i = cols[static_cast<size_t>(c)], j = rows[static_cast<size_t>(r)];
            const int i0 = std::max(i - stride, 0), i1 = std::min(i + stride, sx - 1);
            const int j0 = std::max(j - stride, 0), j1 = std::min(j + stride, sz - 1);
            const float gx = (height(i1, j) - height(i0, j)) / (static_cast<float>(i1 - i0) * dx);
            const float gz = (height(i, j1) - height(i, j0)) / (static_cast<float>(j1 - j0) * dz);
            const Vec3 normal = Vec3{-gx, 1.0f, -gz}.Normalized();
            const float x = i == sx - 1 ? tile.size.x : static_cast<float>(i) * dx;
            const float z = j == sz - 1 ? tile.size.z : static_cast<float>(j) * dz;
            const float y = height(i, j);
            const bool outer = r == 0 || c == 0 || r == nz - 1 || c == nx - 1;
            const float low = outer ? std::min(y - skirt, -kBelowBaseMetres) : y - skirt;
            // The tile's outer skirts are its cliffs: they face outwards.
            Vec3 side = normal;
            if (outer)
                side = Vec3{c == 0 ? -1.0f : (c == nx - 1 ? 1.0f : 0.0f), 0.0f,
                            r == 0 ? -1.0f : (r == nz - 1 ? 1.0f : 0.0f)}
                           .Normalized();
            const size_t k =
                static_cast<size_t>(r) * static_cast<size_t>(nx) + static_cast<size_t>(c);
            const float top[6] = {x, y, z, normal.x, normal.y, normal.z};
            const float bottom[6] = {x, low, z, side.x, side.y, side.z};
            std::copy(top, top + 6, v.begin() + static_cast<std::ptrdiff_t>(k * 6));
            std::copy(bottom, bottom + 6, v.begin() + static_cast<std::ptrdiff_t>((n + k) * 6));
        }

    std::vector<uint32_t> idx;
    auto at = [&](int c, int r) { return static_cast<uint32_t>(r * nx + c); };
    const uint32_t lowered = static_cast<uint32_t>(n);
    auto skirtQuad = [&](uint32_t p, uint32_t q) {  // both sides: it is seen from either
        idx.insert(idx.end(), {p, q, q + lowered, p, q + lowered, p + lowered});
        idx.insert(idx.end(), {p, q + lowered, q, p, p + lowered, q + lowered});
    };
    e.chunks.clear();
    e.blocks.clear();
    // Sampled normals' lowest y over a block bounds the shader's slope anywhere in it: a blend
    // of unit normals renormalised keeps y at least the smallest of theirs.
    auto normalY = [&](int c, int r) { return v[static_cast<size_t>(at(c, r)) * 6 + 4]; };
    // The rock shows from a slope of 0.25 less its noise's 0.08; a margin for the rounding.
    constexpr float kRockSlope = 0.16f;
    for (int c0 = 0; c0 < nx - 1; c0 += kChunkQuads)
        for (int r0 = 0; r0 < nz - 1; r0 += kChunkQuads) {
            const int c1 = std::min(c0 + kChunkQuads, nx - 1),
                      r1 = std::min(r0 + kChunkQuads, nz - 1);
            const int bx = (c1 - c0 + kBlockQuads - 1) / kBlockQuads,
                      bz = (r1 - r0 + kBlockQuads - 1) / kBlockQuads;
            // Block b's first and last column and row (b counts along the columns first).
            auto blockRange = [&](int b) {
                const int bc0 = c0 + (b % bx) * kBlockQuads, br0 = r0 + (b / bx) * kBlockQuads;
                return std::array<int, 4>{bc0, br0, std::min(bc0 + kBlockQuads, c1),
                                          std::min(br0 + kBlockQuads, r1)};
            };
            Chunk chunk;
            chunk.firstBlock = e.blocks.size();
            chunk.blockCount = static_cast<size_t>(bx) * static_cast<size_t>(bz);
            float chunkLo = 1e30f, chunkHi = -1e30f;
            for (int b = 0; b < bx * bz; ++b) {
                const std::array<int, 4> range = blockRange(b);
                const int bc0 = range[0], br0 = range[1], bc1 = range[2], br1 = range[3];
                float lo = 1e30f, hi = -1e30f, minNormalY = 1.0f;
                for (int r = br0; r <= br1; ++r)
                    for (int c = bc0; c <= bc1; ++c) {
                        const float y = v[static_cast<size_t>(at(c, r)) * 6 + 1];
                        lo = std::min(lo, y), hi = std::max(hi, y);
                        minNormalY = std::min(minNormalY, normalY(c, r));
                    }
                chunkLo = std::min(chunkLo, lo), chunkHi = std::max(chunkHi, hi);
                // The tile's outer skirts are cliffs: rock.
                const bool outer = bc0 == 0 || br0 == 0 || bc1 == nx - 1 || br1 == nz - 1;
                const float low = outer ? std::min(lo - skirt, -kBelowBaseMetres) : lo - skirt;
                Block block;
                const Vec3 a{v[at(bc0, br0) * 6], low, v[at(bc0, br0) * 6 + 2]};
                const Vec3 z{v[at(bc1, br1) * 6], hi, v[at(bc1, br1) * 6 + 2]};
                block.center = (a + z) * 0.5f;
                block.radius = (z - a).Length() * 0.5f;
                block.rock = outer || 1.0f - minNormalY > kRockSlope;
                block.top = hi;
                e.blocks.push_back(block);
            }
            for (int level = 0; level < kLevels; ++level) {
                const int step = 1 << level;
                const std::vector<int> cs = Every(c0, c1, step), rs = Every(r0, r1, step);
                // Each block's quads and the skirts along its share of the chunk's edges, block
                // after block, so that a whole chunk is still one range.
                for (int b = 0; b < bx * bz; ++b) {
                    // Plain names, not a structured binding: the lambdas below capture them.
                    const std::array<int, 4> range = blockRange(b);
                    const int bc0 = range[0], br0 = range[1], bc1 = range[2], br1 = range[3];
                    auto inCols = [&](size_t k) { return cs[k] >= bc0 && cs[k] < bc1; };
                    auto inRows = [&](size_t m) { return rs[m] >= br0 && rs[m] < br1; };
                    Block& block = e.blocks[chunk.firstBlock + static_cast<size_t>(b)];
                    block.offset[level] = idx.size() * sizeof(uint32_t);
                    for (size_t m = 0; m + 1 < rs.size(); ++m) {
                        if (!inRows(m)) continue;
                        for (size_t k = 0; k + 1 < cs.size(); ++k) {
                            if (!inCols(k)) continue;
                            const uint32_t p = at(cs[k], rs[m]), q = at(cs[k + 1], rs[m]);
                            const uint32_t s = at(cs[k], rs[m + 1]), t = at(cs[k + 1], rs[m + 1]);
                            // (p2 - p0) x (p1 - p0) up, split along q-s as the height query is.
                            idx.insert(idx.end(), {p, q, s, t, s, q});
                        }
                    }
                    for (size_t k = 0; k + 1 < cs.size(); ++k) {
                        if (!inCols(k)) continue;
                        if (br0 == r0) skirtQuad(at(cs[k], r0), at(cs[k + 1], r0));
                        if (br1 == r1) skirtQuad(at(cs[k], r1), at(cs[k + 1], r1));
                    }
                    for (size_t m = 0; m + 1 < rs.size(); ++m) {
                        if (!inRows(m)) continue;
                        if (bc0 == c0) skirtQuad(at(c0, rs[m]), at(c0, rs[m + 1]));
                        if (bc1 == c1) skirtQuad(at(c1, rs[m]), at(c1, rs[m + 1]));
                    }
                    block.count[level] =
                        static_cast<GLsizei>(idx.size() - block.offset[level] / sizeof(uint32_t));
                }
            }
            const Vec3 a{v[at(c0, r0) * 6], chunkLo - skirt, v[at(c0, r0) * 6 + 2]};
            const Vec3 b{v[at(c1, r1) * 6], chunkHi, v[at(c1, r1) * 6 + 2]};
            chunk.center = (a + b) * 0.5f;
            chunk.radius = (b - a).Length() * 0.5f;
            e.chunks.push_back(chunk);
        }

    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
    }
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    e.heights = h.data();
}

int GlTerrain::FineLevel(const GlView& view, float nearest) {
    // The shader's Layer fades a layer of frequency f to flat where (x d + y) f >= 0.2, a
    // pixel being x d + y metres wide (uPixelMetres); the grain is gone from 140 m. A margin for
    // the shader's rounding.
    const float x = view.orthographic ? 0.0f : view.metresPerPixel;
    const float y = view.orthographic ? view.metresPerPixel : 0.0f;
    auto flatFrom = [&](float frequency) {
        const float pixel = 0.2f / frequency;
        if (y >= pixel) return 0.0f;
        return x > 0.0f ? (pixel - y) / x : 1e30f;
    };
    const float d = nearest * 0.99f;
    if (d >= std::max(flatFrom(0.13f), flatFrom(0.35f)) && d >= 140.0f) return 0;
    if (d >= flatFrom(0.61f) && d >= 140.0f) return 1;
    return 2;
}

void GlTerrain::Draw(const TerrainTile& tile, const GlView& view, const GlTerrainPrograms& programs,
                     float snowLine) {
    if (!tile.built() || tile.samplesX() < 2 || tile.samplesZ() < 2) return;
    Entry& e = entries_[{tile.objectSlot(), tile.objectGeneration()}];
    if (e.heights != tile.heights().data()) Build(tile, e);
    e.lastUsed = frame_;

    const Vec3 origin = tile.origin();
    Mat4 model;
    model.at(0, 3) = origin.x, model.at(1, 3) = origin.y, model.at(2, 3) = origin.z;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    programs.ForEach([&](GlProgram& p) {
        p.Use();
        p.Set("uModel", model);
        glUniformMatrix3fv(p.Location("uNormalMatrix"), 1, GL_FALSE, identity);
    });
    const bool split = programs.Get(true, 2, true) && view.shadowTexel > 0.0f;
    // World to the shadow map's uv (0..1 on x and y over its square); uv per metre across it.
    const Mat4& s = view.shadowMatrix;
    const float uvPerMetreX = Vec3{s.at(0, 0), s.at(0, 1), s.at(0, 2)}.Length();
    const float uvPerMetreY = Vec3{s.at(1, 0), s.at(1, 1), s.at(1, 2)}.Length();
    auto inShadow = [&](Vec3 center, float radius) {
        if (!split) return false;
        const Vec3 uv = s.MultiplyPoint(center);
        const float* c = view.shadowCasterUv;  // only there can the ground be shaded
        const float ru = radius * uvPerMetreX, rv = radius * uvPerMetreY;
        return uv.x + ru > c[0] && uv.x - ru < c[2] && uv.y + rv > c[1] && uv.y - rv < c[3];
    };

    order_.clear();
    const int layer = tile.node().layer();
    for (const Chunk& chunk : e.chunks) {
        const Vec3 center = origin + chunk.center;
        if (view.camera->Culls(layer, center, chunk.radius, view.position, view.forward)) continue;
        if (!view.SphereVisible(center, chunk.radius)) continue;
        // Samples per quad so that a quad spans about kTargetPixels; one level for the whole
        // chunk, so that its blocks meet without cracks.
        float metresPerPixel = view.metresPerPixel;
        if (!view.orthographic)
            metresPerPixel *= std::max(Vec3::Distance(center, view.position) - chunk.radius, 1.0f);
        const float step = kTargetPixels * metresPerPixel / e.spacing;
        const int level =
            step < 2.0f ? 0 : std::min(kLevels - 1, static_cast<int>(std::log2(step)));
        for (size_t b = chunk.firstBlock; b < chunk.firstBlock + chunk.blockCount; ++b) {
            const Block& block = e.blocks[b];
            const Vec3 c = origin + block.center;
            if (!view.SphereVisible(c, block.radius)) continue;
            const float nearest = Vec3::Distance(c, view.position) - block.radius;
            const bool shadowed = inShadow(c, block.radius);
            const int fine = FineLevel(view, nearest);
            // The snow starts 12 m below the line and its noise lowers it by up to 25 m more.
            const bool alpine = block.rock || origin.y + block.top > snowLine - 38.0f;
            GlProgram* p = programs.Get(shadowed, fine, alpine);
            if (!p) continue;
            order_.push_back({nearest, block.count[level], block.offset[level], p,
                              ((shadowed ? 0 : 1 + 2 - fine) << 1) + (alpine ? 1 : 0)});
        }
    }
    if (!order_.empty()) {
        // Near to far: the depth test then rejects hidden ground before it is shaded (the
        // terrain's shading is the dearest per pixel), instead of shading far hills that near
        // ones cover. The shadowed builds and then those with more detail draw the nearer
        // ground, so they go first; one build's blocks follow each other.
        std::sort(order_.begin(), order_.end(), [](const Visible& a, const Visible& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.distance < b.distance;
        });
        glBindVertexArray(e.vao);
        Submit();
        glBindVertexArray(0);
    }
}

// One multi-draw per build, in the sorted order.
void GlTerrain::Submit() {
    size_t i = 0;
    while (i < order_.size()) {
        GlProgram* p = order_[i].program;
        counts_.clear();
        offsets_.clear();
        for (; i < order_.size() && order_[i].program == p; ++i) {
            const Visible& v = order_[i];
            // Blocks side by side in the index buffer join into one range.
            if (!counts_.empty() &&
                reinterpret_cast<size_t>(offsets_.back()) +
                        static_cast<size_t>(counts_.back()) * sizeof(uint32_t) ==
                    v.offset) {
                counts_.back() += v.count;
                continue;
            }
            counts_.push_back(v.count);
            offsets_.push_back(reinterpret_cast<const void*>(v.offset));
        }
        p->Use();
        glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(),
                            static_cast<GLsizei>(counts_.size()));
    }
}

void GlTerrain::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kIdleFrames ||
            !Object::Lookup(it->first.first, it->first.second)) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace aloft
