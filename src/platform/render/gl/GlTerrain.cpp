/*
 * Turns height fields into GPU meshes and draws the parts a view can see. Draw builds a tile's
 * mesh on first use or when its height array has moved, picks a level of detail and a shader build
 * for each visible chunk, sorts the chunks near to far and lets Submit issue one multi-draw per
 * shader build. The meshes are cached per tile in entries_; EndFrame ages them and frees those no
 * longer wanted, so it is meant to run once a frame. Draw, EndFrame and the destructor need a
 * current GL context.
 */
#include "platform/render/gl/GlTerrain.h"

#include <algorithm>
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

// Counted in EndFrame calls: a tile last drawn in frame 10 is freed when the counter reaches 311.
constexpr long long kIdleFrames = 300;
constexpr float kBelowBaseMetres = 3.0f;  // outer skirts end this far under the tile's base

// Every step-th index of 0..last, and last itself.
std::vector<int> Every(int first, int last, int step) {
    // The end is added apart, so a range that step does not divide still closes: 0 to 10 by 4
    // gives 0, 4, 8, 10.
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
    // A vertex array name of 0 marks an entry without buffers. The reset below restores that mark,
    // so freeing twice does nothing.
    if (!e.vao) return;
    glDeleteVertexArrays(1, &e.vao);
    glDeleteBuffers(1, &e.vbo);
    glDeleteBuffers(1, &e.ebo);
    e = {};
}

void GlTerrain::Build(const TerrainTile& tile, Entry& e) {
    const int sx = tile.samplesX(), sz = tile.samplesZ();
    const std::vector<float>& h = tile.heights();
    // Rounds up, so that at most kMaxSide samples are left: 513 a side gives 1, 514 gives 2, and
    // 1025 gives 2, which keeps exactly 513.
    const int stride = std::max(1, (std::max(sx, sz) - 1 + kMaxSide - 2) / (kMaxSide - 1));
    const std::vector<int> cols = Every(0, sx - 1, stride), rows = Every(0, sz - 1, stride);
    const int nx = static_cast<int>(cols.size()), nz = static_cast<int>(rows.size());
    // Needs two samples each way, or this divides by zero; Draw turns smaller tiles away.
    const float dx = tile.size.x / static_cast<float>(sx - 1),
                dz = tile.size.z / static_cast<float>(sz - 1);
    e.spacing = std::max(dx, dz) * static_cast<float>(stride);
    auto height = [&](int i, int j) {
        return h[static_cast<size_t>(j) * static_cast<size_t>(sx) + static_cast<size_t>(i)];
    };

    // Positions and normals, then the same points lowered for the skirts.
    const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(nz);
    // Six floats a vertex, position then normal. The first n vertices are the surface and the next
    // n the same grid lowered, so adding n to a surface index gives the point below it.
    std::vector<float> v(n * 2 * 6);
    // A twentieth of the height range, at least 2 m: a tile with 300 m of relief gets 15 m skirts.
    const float skirt = std::max(2.0f, 0.05f * (tile.maxHeight() - tile.minHeight()));
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nx; ++c) {
            const int i = cols[static_cast<size_t>(c)], j = rows[static_cast<size_t>(r)];
            // The slope is taken between the neighbours on both sides. At the tile's edge one of
            // them is clamped to the point itself, and dividing by i1 - i0 keeps the slope right
            // over the shorter span.
            const int i0 = std::max(i - stride, 0), i1 = std::min(i + stride, sx - 1);
            const int j0 = std::max(j - stride, 0), j1 = std::min(j + stride, sz - 1);
            const float gx = (height(i1, j) - height(i0, j)) / (static_cast<float>(i1 - i0) * dx);
            const float gz = (height(i, j1) - height(i, j0)) / (static_cast<float>(j1 - j0) * dz);
            const Vec3 normal = Vec3{-gx, 1.0f, -gz}.Normalized();
            // The last column and row take the tile's size itself, so rounding in the product
            // cannot leave the edge short of it.
            const float x = i == sx - 1 ? tile.size.x : static_cast<float>(i) * dx;
            const float z = j == sz - 1 ? tile.size.z : static_cast<float>(j) * dz;
            const float y = height(i, j);
            const bool outer = r == 0 || c == 0 || r == nz - 1 || c == nx - 1;
            // With a 2 m skirt, an edge point at height 10 drops to -3, and one at -5 drops to -7.
            // Inner skirts keep the ground's normal, so where one shows through a crack it is lit
            // like the ground beside it.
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
    for (int c0 = 0; c0 < nx - 1; c0 += kChunkQuads)
        for (int r0 = 0; r0 < nz - 1; r0 += kChunkQuads) {
            // Neighbouring chunks share their border vertices, and the last chunk may be narrower:
            // 100 columns give 0-32, 32-64, 64-96 and 96-99.
            const int c1 = std::min(c0 + kChunkQuads, nx - 1),
                      r1 = std::min(r0 + kChunkQuads, nz - 1);
            Chunk chunk;
            // The extremes come from every vertex of the chunk, so the bounds also hold for the
            // coarser levels, which use a subset of them.
            float lo = 1e30f, hi = -1e30f;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const float y = v[static_cast<size_t>(at(c, r)) * 6 + 1];
                    lo = std::min(lo, y), hi = std::max(hi, y);
                }
            const Vec3 a{v[at(c0, r0) * 6], lo - skirt, v[at(c0, r0) * 6 + 2]};
            const Vec3 b{v[at(c1, r1) * 6], hi, v[at(c1, r1) * 6 + 2]};
            chunk.center = (a + b) * 0.5f;
            chunk.radius = (b - a).Length() * 0.5f;
            // Each level's surface and skirts form one unbroken run of indices over the same
            // vertices, so a single offset and count draw it. In a chunk three quads wide, step 8
            // still leaves one quad, from its first column to its last.
            for (int level = 0; level < kLevels; ++level) {
                const int step = 1 << level;
                const std::vector<int> cs = Every(c0, c1, step), rs = Every(r0, r1, step);
                chunk.offset[level] = idx.size() * sizeof(uint32_t);
                for (size_t m = 0; m + 1 < rs.size(); ++m)
                    for (size_t k = 0; k + 1 < cs.size(); ++k) {
                        const uint32_t p = at(cs[k], rs[m]), q = at(cs[k + 1], rs[m]);
                        const uint32_t s = at(cs[k], rs[m + 1]), t = at(cs[k + 1], rs[m + 1]);
                        // (p2 - p0) x (p1 - p0) up, split along q-s as the height query is.
                        idx.insert(idx.end(), {p, q, s, t, s, q});
                    }
                // The skirts follow this level's own points, so their upper rim lies exactly on
                // the edge drawn above it.
                for (size_t k = 0; k + 1 < cs.size(); ++k) {
                    skirtQuad(at(cs[k], r0), at(cs[k + 1], r0));
                    skirtQuad(at(cs[k], r1), at(cs[k + 1], r1));
                }
                for (size_t m = 0; m + 1 < rs.size(); ++m) {
                    skirtQuad(at(c0, rs[m]), at(c0, rs[m + 1]));
                    skirtQuad(at(c1, rs[m]), at(c1, rs[m + 1]));
                }
                chunk.count[level] =
                    static_cast<GLsizei>(idx.size() - chunk.offset[level] / sizeof(uint32_t));
            }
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
    // The vertex array records this binding, so it has to be made while e.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    // Kept only to be compared with the tile's present array in Draw, never read through.
    e.heights = h.data();
}

int GlTerrain::FineLevel(const GlView& view, float nearest) {
    // The shader's Layer fades a layer of frequency f to flat where (x d + y) f >= 0.3, a
    // pixel being x d + y metres wide (uPixelMetres); the grain is gone from 140 m. A margin for
    // the shader's rounding.
    const float x = view.orthographic ? 0.0f : view.metresPerPixel;
    const float y = view.orthographic ? view.metresPerPixel : 0.0f;
    // Solves the fade rule for d. At 0.001 m per pixel and metre, frequency 0.13 is flat from
    // about 2308 m and 0.61 from about 492 m. An orthographic pixel has one width everywhere, so
    // there a layer is flat at every distance or at none.
    auto flatFrom = [&](float frequency) {
        const float pixel = 0.3f / frequency;
        if (y >= pixel) return 0.0f;
        return x > 0.0f ? (pixel - y) / x : 1e30f;
    };
    // Shortening the distance errs towards more noise. With the numbers above, 3000 m gives level
    // 0, 1000 m gives 1 and 300 m gives 2; a negative distance, with the camera inside the sphere,
    // also gives 2.
    const float d = nearest * 0.99f;
    if (d >= std::max(flatFrom(0.13f), flatFrom(0.35f)) && d >= 140.0f) return 0;
    if (d >= flatFrom(0.61f) && d >= 140.0f) return 1;
    return 2;
}

void GlTerrain::Draw(const TerrainTile& tile, const GlView& view,
                     const GlTerrainPrograms& programs) {
    if (!tile.built() || tile.samplesX() < 2 || tile.samplesZ() < 2) return;
    // The generation keeps a new object in a reused slot from getting the old one's mesh. A new
    // entry has null heights, which makes the next line build it.
    Entry& e = entries_[{tile.objectSlot(), tile.objectGeneration()}];
    if (e.heights != tile.heights().data()) Build(tile, e);
    e.lastUsed = frame_;

    const Vec3 origin = tile.origin();
    Mat4 model;
    model.at(0, 3) = origin.x, model.at(1, 3) = origin.y, model.at(2, 3) = origin.z;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const bool split = programs.shadowed && view.shadowTexel > 0.0f;
    // Uniforms belong to the program in use, so every build gets the placement now and Submit only
    // has to switch programs.
    for (GlProgram* p :
         {programs.shadowed, programs.byFine[0], programs.byFine[1], programs.byFine[2]}) {
        if (!p) continue;
        p->Use();
        p->Set("uModel", model);
        glUniformMatrix3fv(p->Location("uNormalMatrix"), 1, GL_FALSE, identity);
    }
    // World to the shadow map's uv (0..1 on x and y over its square); uv per metre across it.
    const Mat4& s = view.shadowMatrix;
    // The length of a matrix row is the uv change per metre: a map 160 m wide gives 0.00625, so a
    // chunk of radius 40 m reaches 0.25 to each side.
    const float uvPerMetreX = Vec3{s.at(0, 0), s.at(0, 1), s.at(0, 2)}.Length();
    const float uvPerMetreY = Vec3{s.at(1, 0), s.at(1, 1), s.at(1, 2)}.Length();

    order_.clear();
    const int layer = tile.node().layer();
    for (const Chunk& chunk : e.chunks) {
        const Vec3 center = origin + chunk.center;
        if (view.camera->Culls(layer, center, chunk.radius, view.position, view.forward)) continue;
        if (!view.SphereVisible(center, chunk.radius)) continue;
        // Samples per quad so that a quad spans about kTargetPixels.
        float metresPerPixel = view.metresPerPixel;
        // In perspective the pixel size is per metre of distance. It is taken at the sphere's
        // nearest point, and the floor of 1 m keeps it positive when the camera is inside.
        if (!view.orthographic)
            metresPerPixel *= std::max(Vec3::Distance(center, view.position) - chunk.radius, 1.0f);
        // With samples 2 m apart and 0.3 m pixels, 16 pixels span 4.8 m, or 2.4 samples; the
        // logarithm is cut down to level 1, the finer choice. Below 2 the logarithm is skipped, as
        // it could turn negative.
        const float step = kTargetPixels * metresPerPixel / e.spacing;
        const int level =
            step < 2.0f ? 0 : std::min(kLevels - 1, static_cast<int>(std::log2(step)));
        bool shadowed = false;
        if (split) {
            const Vec3 uv = s.MultiplyPoint(center);
            const float* c = view.shadowCasterUv;  // only there can the ground be shaded
            const float ru = chunk.radius * uvPerMetreX, rv = chunk.radius * uvPerMetreY;
            // Tests the square around the sphere against the casters' rectangle and ignores depth,
            // so it may pick the shadowed build needlessly but does not miss ground inside the
            // rectangle.
            shadowed = uv.x + ru > c[0] && uv.x - ru < c[2] && uv.y + rv > c[1] && uv.y - rv < c[3];
        }
        const float nearest = Vec3::Distance(center, view.position) - chunk.radius;
        // A chunk in reach of a shadow takes the shadowed build at any distance. 3 is given out
        // only if that build exists, because split checks it.
        const int program = shadowed ? 3 : FineLevel(view, nearest);
        order_.push_back({nearest, chunk.count[level], chunk.offset[level], program});
    }
    if (!order_.empty()) {
        // Near to far: the depth test then rejects hidden ground before it is shaded (the
        // terrain's shading is the dearest per pixel), instead of shading far hills that near
        // ones cover.
        std::sort(order_.begin(), order_.end(),
                  [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
        glBindVertexArray(e.vao);
        // The near ones first.
        programs_ = &programs;
        for (int program : {3, 2, 1, 0}) Submit(program);
        programs_ = nullptr;
        glBindVertexArray(0);
    }
}

void GlTerrain::Submit(int program) {
    counts_.clear();
    offsets_.clear();
    // Walks the sorted list, so each batch stays near to far.
    for (const Visible& v : order_) {
        if (v.program != program) continue;
        counts_.push_back(v.count);
        // With an index buffer bound, GL reads these pointers as byte offsets into it.
        offsets_.push_back(reinterpret_cast<const void*>(v.offset));
    }
    if (counts_.empty()) return;
    GlProgram* p = programs_->shadowed;
    if (program < 3) p = programs_->byFine[program];
    if (!p) return;
    p->Use();
    glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(),
                        static_cast<GLsizei>(counts_.size()));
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
