#pragma once

#include "platform/render/gl/GlApi.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace aloft {

class Mesh;

// GPU copies of meshes, one per Mesh object, uploaded on first use and again when the mesh's
// arrays change size, move or change in a sample of their values (edits that keep the same
// sizes and touch only unsampled vertices are missed until the next such change). Entries
// whose mesh is gone, or that went unused for a while, are freed by EndFrame.
class GlMeshCache {
public:
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ebo = 0;
        GLsizei indexCount = 0;
    };

    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // Null for a mesh with no triangles.
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
    void EndFrame();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        GpuMesh gpu;
        uint64_t signature = 0;
        long long lastUsed = 0;
    };
    static uint64_t Signature(const Mesh& mesh);
    static void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Free(GpuMesh& gpu);

    std::unordered_map<const Mesh*, Entry> entries_;
    long long frame_ = 0;
};

}  // namespace aloft
