/*
 * Streams interleaved float vertices to the GPU through one vertex array and one buffer, and draws
 * them as triangles. The constructor fixes the attribute layout; after that, Draw uploads and
 * draws in one call, while Upload fills the buffer for later DrawRange calls. Both routes replace
 * the same storage, so a Draw between an Upload and its DrawRange calls discards the uploaded
 * vertices.
 */
#include "platform/render/gl/GlDynamicBuffer.h"

namespace aloft {

GlDynamicBuffer::GlDynamicBuffer(std::initializer_list<int> attributeSizes) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The stride has to be complete before the first attribute pointer is set: sizes 3, 2, 4 give
    // 9 floats (36 bytes) and byte offsets 0, 12, 20.
    for (int size : attributeSizes) stride_ += size;
    int offset = 0;
    GLuint location = 0;
    for (int size : attributeSizes) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, size, GL_FLOAT, GL_FALSE, stride_ * static_cast<GLsizei>(sizeof(float)),
            reinterpret_cast<const void*>(static_cast<size_t>(offset) * sizeof(float)));
        offset += size;
        ++location;
    }
    glBindVertexArray(0);
}

GlDynamicBuffer::~GlDynamicBuffer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void GlDynamicBuffer::Draw(const float* floats, size_t floatCount) {
    // Integer division drops a trailing partial vertex: 20 floats at 9 per vertex draw 2.
    const size_t vertexCount = floatCount / static_cast<size_t>(stride_);
    if (vertexCount == 0) return;
    const size_t bytes = vertexCount * static_cast<size_t>(stride_) * sizeof(float);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (bytes > capacity_) capacity_ = bytes * 2;
    // Fresh storage each time, so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), floats);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
    glBindVertexArray(0);
}

void GlDynamicBuffer::Upload(const float* floats, size_t floatCount) {
    const size_t bytes = floatCount * sizeof(float);
    if (bytes == 0) return;
    // The vertex array need not be bound: its attribute pointers name vbo_ itself and so read the
    // new storage.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Storage of exactly this size, filled as it is made: no clearing of a larger block first.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), floats, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDynamicBuffer::DrawRange(size_t first, size_t count) {
    if (count == 0) return;
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

}  // namespace aloft
