#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Color.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/render/Mat4.h"

namespace aloft {

// A linked vertex + fragment shader with its uniform locations looked up once each.
// Compile and link errors throw std::runtime_error with the driver's log.
class GlProgram {
public:
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // -1 when the shader has no such (active) uniform; setting it is then a no-op.
    GLint Location(std::string_view uniform);

    void Set(std::string_view uniform, int v) { glUniform1i(Location(uniform), v); }
    void Set(std::string_view uniform, float v) { glUniform1f(Location(uniform), v); }
    void Set(std::string_view uniform, Vec2 v) { glUniform2f(Location(uniform), v.x, v.y); }
    void Set(std::string_view uniform, Vec3 v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
    void Set(std::string_view uniform, Color c) {
        glUniform4f(Location(uniform), c.r, c.g, c.b, c.a);
    }
    void Set(std::string_view uniform, const Mat4& m) {
        glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, m.m);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    GLuint id_ = 0;
    std::string name_;
    std::unordered_map<std::string, GLint, Hash, std::equal_to<>> locations_;
};

}  // namespace aloft
