#pragma once

#include "platform/render/gl/GlApi.h"

#include <initializer_list>
#include <vector>

namespace aloft {

// A vertex buffer refilled for every draw (ribbons, sprites) or once for many (UI quads):
// float attributes of the given sizes, interleaved, at locations 0, 1, 2, ...; drawn as a
// triangle list.
class GlDynamicBuffer {
public:
    explicit GlDynamicBuffer(std::initializer_list<int> attributeSizes);
    ~GlDynamicBuffer();
    GlDynamicBuffer(const GlDynamicBuffer&) = delete;
    GlDynamicBuffer& operator=(const GlDynamicBuffer&) = delete;

    // `floats` holds whole vertices; the program and its uniforms are set by the caller.
    void Draw(const float* floats, size_t floatCount);
    template <typename Vertex>
    void Draw(const std::vector<Vertex>& vertices) {
        static_assert(sizeof(Vertex) % sizeof(float) == 0);
        Draw(reinterpret_cast<const float*>(vertices.data()),
             vertices.size() * sizeof(Vertex) / sizeof(float));
    }
    int floatsPerVertex() const { return stride_; }

    // For many draws from one upload: Upload the frame's vertices once, then DrawRange each
    // run of them (in vertices) with its own program and state.
    template <typename Vertex>
    void Upload(const std::vector<Vertex>& vertices) {
        static_assert(sizeof(Vertex) % sizeof(float) == 0);
        Upload(reinterpret_cast<const float*>(vertices.data()),
               vertices.size() * sizeof(Vertex) / sizeof(float));
    }
    void Upload(const float* floats, size_t floatCount);
    void DrawRange(size_t first, size_t count);

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    int stride_ = 0;       // floats
    size_t capacity_ = 0;  // bytes
};

}  // namespace aloft
