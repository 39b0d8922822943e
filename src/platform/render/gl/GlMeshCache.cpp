/*
 * Keeps vertex and index buffers on the GPU for meshes that are being drawn. Get computes a cheap
 * signature of the mesh, uploads again when it differs from the stored one and stamps the entry
 * with the current frame. EndFrame advances that frame counter and frees stale entries, so it
 * belongs once at the end of each frame, and a pointer from Get should not be kept across it.
 */
#include "platform/render/gl/GlMeshCache.h"

#include <cstring>
#include <vector>

#include "platform/render/Mesh.h"

namespace aloft {

namespace {

constexpr long long kIdleFrames = 300;  // an unused mesh is freed after this many frames
constexpr size_t kSampledVertices = 61;

// The result depends on the order of the calls, so the same values in another order normally give
// another signature.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Works on the raw bits, so 0 and -0 count as different, which costs no more than a needless
// upload.
uint64_t Bits(Vec3 v) {
    uint32_t a, b, c;
    std::memcpy(&a, &v.x, 4);
    std::memcpy(&b, &v.y, 4);
    std::memcpy(&c, &v.z, 4);
    return (static_cast<uint64_t>(a) << 32) ^ (static_cast<uint64_t>(b) << 16) ^ c;
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, entry] : entries_) Free(entry.gpu);
}

uint64_t GlMeshCache::Signature(const Mesh& mesh) {
    uint64_t h = Mix(mesh.vertices.size(), mesh.triangles.size());
    h = Mix(h, mesh.normals.size());
    // The array addresses reveal a reallocated or replaced array even when its size and sampled
    // values are unchanged.
    h = Mix(h, reinterpret_cast<uintptr_t>(mesh.vertices.data()));
    h = Mix(h, reinterpret_cast<uintptr_t>(mesh.triangles.data()));
    const size_t n = mesh.vertices.size();
    if (n > 0) {
        // Bounds the work done on every Get: 1000 vertices give a step of 16 and 63 samples, while
        // up to 121 vertices are all read.
        const size_t step = n > kSampledVertices ? n / kSampledVertices : 1;
        for (size_t i = 0; i < n; i += step) h = Mix(h, Bits(mesh.vertices[i]));
        h = Mix(h, Bits(mesh.vertices[n - 1]));
    }
    const size_t t = mesh.triangles.size();
    if (t > 0) h = Mix(Mix(h, mesh.triangles[0]), mesh.triangles[t - 1]);
    return h;
}

void GlMeshCache::Upload(const Mesh& source, GpuMesh& gpu) {
    const Mesh* mesh = &source;
    Mesh withNormals;
    // Normals that do not match the vertices are recalculated on a copy, which leaves the caller's
    // mesh untouched.
    if (source.normals.size() != source.vertices.size()) {
        withNormals = source;
        withNormals.RecalculateNormals();
        mesh = &withNormals;
    }
    std::vector<float> interleaved;
    interleaved.reserve(mesh->vertices.size() * 6);
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vec3 p = mesh->vertices[i], n = mesh->normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    // Out-of-range indices would read past the buffer on some drivers: drop such triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh->triangles.size());
    const uint32_t count = static_cast<uint32_t>(mesh->vertices.size());
    // A trailing incomplete triple is ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const uint32_t a = mesh->triangles[i], b = mesh->triangles[i + 1],
                       c = mesh->triangles[i + 2];
        if (a < count && b < count && c < count) indices.insert(indices.end(), {a, b, c});
    }
    // A later upload refills the same GL objects, so their names stay valid.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be made while gpu.vao is bound; the draw
    // calls rely on it for their indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
}

void GlMeshCache::Free(GpuMesh& gpu) {
    if (!gpu.vao) return;
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
    // Clearing the names makes a second Free do nothing.
    gpu = {};
}

const GlMeshCache::GpuMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty()) return nullptr;
    Entry& entry = entries_[mesh.get()];
    // A new mesh at the address of a freed one is a different mesh.
    if (entry.mesh.lock() != mesh) {
        entry.mesh = mesh;
        // The complement can never equal the signature computed next, so a new mesh is sure to be
        // uploaded, into whatever buffers the entry already has.
        entry.signature = ~Signature(*mesh);
    }
    const uint64_t signature = Signature(*mesh);
    if (signature != entry.signature) {
        Upload(*mesh, entry.gpu);
        entry.signature = signature;
    }
    entry.lastUsed = frame_;
    // Also null when Upload dropped every triangle for bad indices.
    return entry.gpu.indexCount > 0 ? &entry.gpu : nullptr;
}

void GlMeshCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 10 is freed by the EndFrame that brings the counter to 311.
        if (it->second.mesh.expired() || frame_ - it->second.lastUsed > kIdleFrames) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace aloft
