/*
 * Builds a shader program on first use and sets its uniforms by name. Link compiles both stages,
 * throws with the driver's log on failure, and on success drops the sources and replays the values
 * SetValue had queued in pending_. A non-zero id_ marks the switch: from then on SetValue goes
 * straight to GL through Location's cache. Those direct writes land in whichever program is
 * current, so Use or Select has to come before them.
 */
#include "platform/render/gl/GlProgram.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace aloft {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so a reported length of 0 still yields a terminated, empty string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum kind, const char* source, const std::string& name) {
    GLuint shader = glCreateShader(kind);
    const std::string text = GlShaderSource(source);
    const char* const texts[] = {text.c_str()};
    glShaderSource(shader, 1, texts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is read before the delete, which takes it away with the shader.
        std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource)
    : name_(name), vertexSource_(vertexSource), fragmentSource_(fragmentSource) {}

void GlProgram::Link() {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource_.c_str(), name_);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragmentSource_.c_str(), name_);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = InfoLog(id_, true);
        glDeleteProgram(id_);
        // Back to unlinked: the destructor will not delete the id again, and since the sources and
        // pending_ are still held, the next Use tries the whole link again.
        id_ = 0;
        throw std::runtime_error(name_ + " program: " + log);
    }
    vertexSource_ = std::string();
    fragmentSource_ = std::string();
    // glUniform calls act on the current program, so it must be bound before the kept values are
    // applied.
    glUseProgram(id_);
    for (const auto& [uniform, value] : pending_) Apply(Location(uniform), value);
    pending_ = {};
    ++linkCount_;
}

void GlProgram::Use() {
    if (!id_) Link();
    glUseProgram(id_);
}

void GlProgram::Select() {
    if (id_) glUseProgram(id_);
}

// `count` is in 4-byte units, at most the 16 that Value holds; an int travels as its raw bytes.
void GlProgram::SetValue(std::string_view uniform, Kind kind, const void* data, int count) {
    Value value{kind, {}};
    std::memcpy(value.v.data(), data, sizeof(float) * static_cast<size_t>(count));
    if (id_) {
        Apply(Location(uniform), value);
        return;
    }
    // Setting a uniform again before the link overwrites its entry, so only the last value is
    // replayed.
    auto it = pending_.find(uniform);
    if (it == pending_.end())
        pending_.emplace(std::string(uniform), value);
    else
        it->second = value;
}

void GlProgram::Apply(GLint location, const Value& value) {
    const float* f = value.v.data();
    switch (value.kind) {
        case Kind::Int: {
            int i;
            // Copies the bits back unchanged; converting f[0] to int would turn a stored 1 into 0.
            std::memcpy(&i, f, sizeof i);
            glUniform1i(location, i);
            break;
        }
        case Kind::Float:
            glUniform1f(location, f[0]);
            break;
        case Kind::Vec2:
            glUniform2f(location, f[0], f[1]);
            break;
        case Kind::Vec3:
            glUniform3f(location, f[0], f[1], f[2]);
            break;
        case Kind::Vec4:
            glUniform4f(location, f[0], f[1], f[2], f[3]);
            break;
        case Kind::Mat3:
            glUniformMatrix3fv(location, 1, GL_FALSE, f);
            break;
        case Kind::Mat4:
            glUniformMatrix4fv(location, 1, GL_FALSE, f);
            break;
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint GlProgram::Location(std::string_view uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint location = glGetUniformLocation(id_, std::string(uniform).c_str());
    // A -1 is cached too, so a uniform the shader lacks costs one GL query.
    locations_.emplace(std::string(uniform), location);
    return location;
}

}  // namespace aloft
