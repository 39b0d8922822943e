/*
 * Keeps an off-screen colour texture and depth-stencil buffer from frame to frame and stretches
 * the colour over the framebuffer that was bound before. Begin saves the draw and read bindings,
 * rebuilds the buffers if the size has changed and leaves its own framebuffer bound, so what is
 * drawn next lands in the texture. End puts the bindings back and draws the texture as one strip
 * over the viewport, so it needs a Begin that returned true before it.
 */
#include "platform/render/gl/GlSceneTarget.h"

namespace aloft {

namespace {

// Two triangles over the whole screen, from the vertex numbers alone.
constexpr const char* kUpscaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) * 2 - 1, (gl_VertexID & 2) - 1);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Reads level 0 outright, the only level the texture has, so no mip level is worked out per pixel.
constexpr const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = textureLod(uScene, vUv, 0.0);
}
)";

}  // namespace

// The vertex array holds no attributes, but a core context refuses to draw without one bound.
GlSceneTarget::GlSceneTarget() : upscale_("upscale", kUpscaleVertex, kUpscaleFragment) {
    glGenVertexArrays(1, &vao_);
}

GlSceneTarget::~GlSceneTarget() {
    Release();
    glDeleteVertexArrays(1, &vao_);
}

// Zero sizes make the next Begin build again, and filter_ goes back to what Begin gives a new
// texture.
void GlSceneTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    w_ = h_ = 0;
    filter_ = GL_LINEAR;
}

bool GlSceneTarget::Begin(int w, int h) {
    // Saved before Release can run, since deleting a bound framebuffer resets its binding to 0.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    if (w != w_ || h != h_) {
        Release();
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
        // Checked while the new framebuffer is still bound; the old bindings then return, so a
        // refusal leaves the caller's framebuffer in place.
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
        if (!complete) {
            Release();
            return false;
        }
        w_ = w;
        h_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void GlSceneTarget::End(int screenW, int screenH) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
    glViewport(0, 0, screenW, screenH);
    // Scissor, depth, blending and culling would cut or tint the picture; all four stay off after
    // End.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    upscale_.Use();
    upscale_.Set("uScene", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    // Each pixel of the view a block of 2 x 2 on the screen: the nearest one is as sharp as
    // the view gets, where a blend only softens it (and costs the software renderer twice).
    const GLint filter = screenW == 2 * w_ && screenH == 2 * h_ ? GL_NEAREST : GL_LINEAR;
    // The filter belongs to the texture, so it is set only on a change: 960 x 540 onto 1920 x 1080
    // takes GL_NEAREST, onto 1920 x 1081 GL_LINEAR.
    if (filter != filter_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }
    glBindVertexArray(vao_);
    // Vertices 0 to 3 become (-1, -1), (1, -1), (-1, 1) and (1, 1).
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

}  // namespace aloft
