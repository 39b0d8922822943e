#include "platform/render/gl/GlTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
constexpr int kFirstSlots = 16;  // full grids a tile's buffer has room for at first
size_t gBufferBytes = 0;         // over every renderer: they draw on one thread
size_t gFullChunks = 0;

}  // namespace

GlTerrain::~GlTerrain() {
    for (auto& [key, e] : entries_) Free(e);
}

size_t GlTerrain::BufferBytes() {
    return gBufferBytes;
}

size_t GlTerrain::FullChunks() {
    return gFullChunks;
}

void GlTerrain::Free(Entry& e) {
    if (!e.vao) return;
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ebo);
    gBufferBytes -= e.bytes;
    gFullChunks -= static_cast<size_t>(e.slots) - e.freeSlots.size();
    e = {};
}

namespace {

// The vertex attributes of the bound vertex buffer, from its vertex `first` on.
void PointAttributes(size_t first) {
    using Vertex = GlTerrainMesh::Vertex;
    const size_t base = first * sizeof(Vertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base));
    glVertexAttribPointer(1, 3, GL_SHORT, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, normal)));
}

}  // namespace

void GlTerrain::Allocate(Entry& e, int slots) {
    using Vertex = GlTerrainMesh::Vertex;
    const GlTerrainMesh& mesh = *e.mesh;
    const size_t oldBytes =
        e.vbo
            ? (mesh.coarseVertexCount() + static_cast<size_t>(e.slots) * mesh.maxChunkVertices()) *
                  sizeof(Vertex)
            : 0;
    const size_t bytes =
        (mesh.coarseVertexCount() + static_cast<size_t>(slots) * mesh.maxChunkVertices()) *
        sizeof(Vertex);
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_COPY_WRITE_BUFFER, vbo);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    if (e.vbo) {
        glBindBuffer(GL_COPY_READ_BUFFER, e.vbo);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                            static_cast<GLsizeiptr>(oldBytes));
        glDeleteBuffers(1, &e.vbo);
    }
    e.vbo = vbo;
    for (int s = slots - 1; s >= e.slots; --s) e.freeSlots.push_back(s);
    e.slots = slots;
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    PointAttributes(0);
    glBindVertexArray(0);
    gBufferBytes += bytes - oldBytes;
    e.bytes = bytes + e.indexBytes;
}

void GlTerrain::Build(const TerrainTile& tile, Entry& e) {
    Free(e);
    e.mesh = std::make_unique<GlTerrainMesh>(tile);
    const GlTerrainMesh& mesh = *e.mesh;
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.ebo);
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    const std::vector<uint16_t>& idx = mesh.indices();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)),
                 idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    e.indexBytes = idx.size() * sizeof(uint16_t);
    gBufferBytes += e.indexBytes;
    Allocate(e, std::min(kFirstSlots, static_cast<int>(mesh.chunks().size())));
    // Chunk by chunk, so that no copy of the whole tile's vertices is ever made here.
    using Vertex = GlTerrainMesh::Vertex;
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    std::vector<Vertex> v;
    for (const GlTerrainMesh::Chunk& chunk : mesh.chunks()) {
        v.clear();
        mesh.AppendChunkVertices(tile, chunk, v, GlTerrainMesh::kCoarseStep);
        glBufferSubData(GL_ARRAY_BUFFER,
                        static_cast<GLintptr>(chunk.firstCoarseVertex * sizeof(Vertex)),
                        static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data());
    }
    e.slot.assign(mesh.chunks().size(), -1);
    e.fullUsed.assign(mesh.chunks().size(), 0);
    e.heights = tile.heights().data();
}

void GlTerrain::HoldFullGrid(const TerrainTile& tile, Entry& e, size_t k) {
    e.fullUsed[k] = frame_;
    if (e.slot[k] >= 0) return;
    if (e.freeSlots.empty()) Allocate(e, std::min(2 * e.slots, static_cast<int>(e.slot.size())));
    const int s = e.freeSlots.back();
    e.freeSlots.pop_back();
    e.slot[k] = s;
    ++gFullChunks;
    using Vertex = GlTerrainMesh::Vertex;
    std::vector<Vertex>& v = scratch_;
    v.clear();
    e.mesh->AppendChunkVertices(tile, e.mesh->chunks()[k], v);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferSubData(GL_ARRAY_BUFFER,
                    static_cast<GLintptr>(static_cast<size_t>(SlotVertex(e, s)) * sizeof(Vertex)),
                    static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data());
}

void GlTerrain::ReleaseIdleGrids(Entry& e) {
    for (size_t k = 0; k < e.slot.size(); ++k)
        if (e.slot[k] >= 0 && frame_ - e.fullUsed[k] > kFullIdleFrames) {
            e.freeSlots.push_back(e.slot[k]);
            e.slot[k] = -1;
            --gFullChunks;
        }
}

int GlTerrain::ChooseLevel(const GlTerrainMesh::Chunk& chunk, float spacing, float nearest,
                           float metresPerPixel, bool orthographic, int previous) {
    if (!orthographic && nearest < kFullDetailMetres) return 0;
    // Metres a pixel spans at the chunk's nearest point.
    const float pixel = orthographic ? metresPerPixel : metresPerPixel * std::max(nearest, 1.0f);
    // Samples per quad so that a quad spans about kTargetPixels: level log2 of that.
    const float ideal = std::log2(std::max(kTargetPixels * pixel / spacing, 1e-6f));
    int level = std::clamp(static_cast<int>(std::floor(ideal)), 0, kLevels - 1);
    if (previous >= 0 && previous < kLevels &&
        ideal >= static_cast<float>(previous) - kHysteresisLevels &&
        ideal < static_cast<float>(previous + 1) + kHysteresisLevels)
        level = previous;
    // Never coarser than the error allows; coarser than last frame only with a margin.
    const float allowed = kMaxErrorPixels * pixel;
    while (level > 0) {
        const float margin = level > previous ? 0.8f : 1.0f;
        if (chunk.error[static_cast<size_t>(level)] <= allowed * margin) break;
        --level;
    }
    return level;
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
    ReleaseIdleGrids(e);

    const Vec3 origin = tile.origin();
    Mat4 model;
    model.at(0, 3) = origin.x, model.at(1, 3) = origin.y, model.at(2, 3) = origin.z;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    programs.ForEach([&](GlProgram& p) {
        p.Select();
        p.Set("uModel", model);
        p.SetMatrix3("uNormalMatrix", identity);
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
    const GlTerrainMesh& mesh = *e.mesh;
    std::vector<int8_t>& levels = e.levels[view.camera];
    levels.resize(mesh.chunks().size(), -1);
    // Every chunk's level first: a skirt is drawn only where the neighbour is not drawn at
    // the same level (the same vertices along the edge leave no gap).
    for (size_t k = 0; k < mesh.chunks().size(); ++k) {
        const GlTerrainMesh::Chunk& chunk = mesh.chunks()[k];
        const Vec3 center = origin + chunk.center;
        if (view.camera->Culls(layer, center, chunk.radius, view.position, view.forward) ||
            !view.SphereVisible(center, chunk.radius)) {
            levels[k] = -1;
            continue;
        }
        // One level for the whole chunk, so that its blocks meet without cracks.
        levels[k] = static_cast<int8_t>(
            ChooseLevel(chunk, mesh.spacing(), Vec3::Distance(center, view.position) - chunk.radius,
                        view.metresPerPixel, view.orthographic, levels[k]));
        if (levels[k] < GlTerrainMesh::kFirstCoarseLevel) HoldFullGrid(tile, e, k);
    }
    for (size_t k = 0; k < mesh.chunks().size(); ++k) {
        const int level = levels[k];
        if (level < 0) continue;
        const GlTerrainMesh::Chunk& chunk = mesh.chunks()[k];
        bool skirt[4];
        for (size_t side = 0; side < 4; ++side) {
            const int n = chunk.neighbour[side];
            skirt[side] = n < 0 || levels[static_cast<size_t>(n)] != level;
        }
        // The full grid where the chunk holds one (it draws every level), else the coarse copy.
        const bool full = e.slot[k] >= 0;
        const GlTerrainMesh::Shape& shape = mesh.shapes()[full ? chunk.shape : chunk.coarseShape];
        const GLint baseVertex =
            full ? SlotVertex(e, e.slot[k]) : static_cast<GLint>(chunk.firstCoarseVertex);
        for (size_t b = 0; b < chunk.blockCount; ++b) {
            const GlTerrainMesh::Block& block = mesh.blocks()[chunk.firstBlock + b];
            const Vec3 c = origin + block.center;
            if (!view.SphereVisible(c, block.radius)) continue;
            const float nearest = Vec3::Distance(c, view.position) - block.radius;
            const bool shadowed = inShadow(c, block.radius);
            const int fine = FineLevel(view, nearest);
            // The snow starts 12 m below the line and its noise lowers it by up to 25 m more.
            const bool alpine = block.rock || origin.y + block.top > snowLine - 38.0f;
            GlProgram* p = programs.Get(shadowed, fine, alpine);
            if (!p) continue;
            const int rank = ((shadowed ? 0 : 1 + 2 - fine) << 1) + (alpine ? 1 : 0);
            const GlTerrainMesh::BlockRanges& ranges = shape.blocks[b][static_cast<size_t>(level)];
            auto add = [&](GlTerrainMesh::Range r) {
                if (r.count == 0) return;
                order_.push_back({nearest, static_cast<GLsizei>(r.count),
                                  r.first * sizeof(uint16_t), baseVertex, p, rank});
            };
            add(ranges.quads);
            for (size_t side = 0; side < 4; ++side)
                if (skirt[side]) add(ranges.skirt[side]);
        }
    }
    if (!order_.empty()) {
        // Near to far: the depth test then rejects hidden ground before it is shaded (the
        // terrain's shading is the dearest per pixel), instead of shading far hills that near
        // ones cover. The shadowed builds and then those with more detail draw the nearer
        // ground, so they go first; one build's blocks follow each other.
        std::sort(order_.begin(), order_.end(), [](const Visible& a, const Visible& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            return a.distance != b.distance ? a.distance < b.distance : a.offset < b.offset;
        });
        glBindVertexArray(e.vao);
        Submit(e);
        glBindVertexArray(0);
    }
}

// One multi-draw per build, in the sorted order; each chunk counts its vertices from its own.
void GlTerrain::Submit(const Entry& e) {
    size_t i = 0;
    while (i < order_.size()) {
        GlProgram* p = order_[i].program;
        counts_.clear();
        offsets_.clear();
        baseVertices_.clear();
        for (; i < order_.size() && order_[i].program == p; ++i) {
            const Visible& v = order_[i];
            // Blocks side by side in the index buffer join into one range.
            if (!counts_.empty() && baseVertices_.back() == v.baseVertex &&
                reinterpret_cast<size_t>(offsets_.back()) +
                        static_cast<size_t>(counts_.back()) * sizeof(uint16_t) ==
                    v.offset) {
                counts_.back() += v.count;
                continue;
            }
            counts_.push_back(v.count);
            offsets_.push_back(reinterpret_cast<const void*>(v.offset));
            baseVertices_.push_back(v.baseVertex);
        }
        p->Use();
#if ALOFT_GL_ES
        // ES 3.0 has neither multi-draws nor base vertices: the attributes start at each
        // range's first vertex instead.
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        for (size_t r = 0; r < counts_.size(); ++r) {
            PointAttributes(static_cast<size_t>(baseVertices_[r]));
            glDrawElements(GL_TRIANGLES, counts_[r], GL_UNSIGNED_SHORT, offsets_[r]);
        }
        PointAttributes(0);
#else
        (void)e;
        glMultiDrawElementsBaseVertex(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_SHORT,
                                      offsets_.data(), static_cast<GLsizei>(counts_.size()),
                                      baseVertices_.data());
#endif
    }
}

void GlTerrain::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Idle meshes are freed although their tile lives on; the next Draw builds them again.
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
