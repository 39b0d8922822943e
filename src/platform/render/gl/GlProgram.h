#pragma once

#include "platform/render/gl/GlApi.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Color.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/render/Mat4.h"

namespace aloft {

// A linked vertex + fragment shader with its uniform locations looked up once each.
//
// It is compiled and linked when first drawn with (Use): the software renderer keeps about
// 1.5 MiB for each linked program, and a scene needs only some of the builds (no shadowed
// terrain without a caster, no rock on a plain). Until then the uniforms set on it are kept and
// given to it when it links, so a build first drawn with late holds the same values as if it had
// been linked from the start. Compile and link errors throw std::runtime_error with the
// driver's log, from that first Use.
class GlProgram {
public:
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Links the program if it is not linked yet, and makes it current.
    void Use();
    // Makes the program current for the Sets that follow when it is linked; an unlinked one
    // keeps them until it is first used. For uniforms set on every build a frame.
    void Select();
    bool linked() const { return id_ != 0; }
    GLuint id() const { return id_; }  // 0 until linked
    // Programs linked so far in the process: a frame that linked one has just freed the
    // compilers' working memory.
    static int linkCount() { return linkCount_; }

    void Set(std::string_view uniform, int v) { SetValue(uniform, Kind::Int, &v, 1); }
    void Set(std::string_view uniform, float v) { SetValue(uniform, Kind::Float, &v, 1); }
    void Set(std::string_view uniform, Vec2 v) { SetValue(uniform, Kind::Vec2, &v.x, 2); }
    void Set(std::string_view uniform, Vec3 v) { SetValue(uniform, Kind::Vec3, &v.x, 3); }
    void Set(std::string_view uniform, Color c) { SetValue(uniform, Kind::Vec4, &c.r, 4); }
    void Set(std::string_view uniform, const Mat4& m) { SetValue(uniform, Kind::Mat4, m.m, 16); }
    // Nine floats, column by column.
    void SetMatrix3(std::string_view uniform, const float* m) {
        SetValue(uniform, Kind::Mat3, m, 9);
    }

private:
    enum class Kind : uint8_t { Int, Float, Vec2, Vec3, Vec4, Mat3, Mat4 };
    struct Value {
        Kind kind;
        std::array<float, 16> v;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void Link();
    // -1 when the shader has no such (active) uniform; setting it is then a no-op.
    GLint Location(std::string_view uniform);
    void SetValue(std::string_view uniform, Kind kind, const void* data, int count);
    static void Apply(GLint location, const Value& value);

    static inline int linkCount_ = 0;
    GLuint id_ = 0;
    std::string name_;
    std::string vertexSource_, fragmentSource_;  // until linked
    std::unordered_map<std::string, GLint, Hash, std::equal_to<>> locations_;
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> pending_;  // until linked
};

}  // namespace aloft
