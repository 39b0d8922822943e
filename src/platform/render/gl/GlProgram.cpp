/*
 * Builds a GL program from vertex and fragment source and finds its uniforms by name. The
 * constructor either ends with a linked program or throws with the driver's log, deleting the GL
 * objects it made first. Location serves the Set overloads, which write to the program in use, so
 * Use has to come before them.
 */
#include "platform/render/gl/GlProgram.h"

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
    // Holds at least one zero byte, so a missing log reads back as an empty string.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum kind, const char* source, const std::string& name) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error(name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource)
    : name_(name) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name_);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name_);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the vertex shader has to be
        // freed here.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // GL only marks attached shaders for deletion and frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = InfoLog(id_, true);
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(name_ + " program: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint GlProgram::Location(std::string_view uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint location = glGetUniformLocation(id_, std::string(uniform).c_str());
    // A result of -1 is stored too, so an absent uniform costs one driver query, not one per Set.
    locations_.emplace(std::string(uniform), location);
    return location;
}

}  // namespace aloft
