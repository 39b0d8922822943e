#pragma once

// The OpenGL the renderer draws with: 3.3 core through epoxy on the desktop, OpenGL ES 3.0
// (WebGL 2) in the browser. One renderer: the few calls ES lacks are stood in for here, and
// the shaders' "#version 330 core" line becomes the ES one (GlShaderSource).

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define ALOFT_GL_ES 1
#else
#include <epoxy/gl.h>
#define ALOFT_GL_ES 0
#endif

namespace aloft {

#if ALOFT_GL_ES
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<GLfloat>(depth));
}
// Only GL_NONE is ever asked for (a depth-only framebuffer).
inline void glDrawBuffer(GLenum buffer) {
    glDrawBuffers(1, &buffer);
}
#endif

// A GLSL 3.30 core source as the context compiles it: unchanged on the desktop; in ES the
// version line swapped for "300 es" and high precision for floats and shadow samplers
// (medium precision fails to link: uniforms are shared with the high-precision vertex stage).
inline std::string GlShaderSource(const std::string& source) {
#if ALOFT_GL_ES
    static const std::string kCore = "#version 330 core\n";
    if (source.compare(0, kCore.size(), kCore) != 0) return source;
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" +
           source.substr(kCore.size());
#else
    return source;
#endif
}

}  // namespace aloft
