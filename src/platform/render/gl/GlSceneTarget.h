#pragma once

#include "platform/render/gl/GlApi.h"

#include "platform/render/gl/GlProgram.h"

namespace aloft {

// The 3D view drawn below the screen's size: a colour texture and a depth-stencil buffer of
// its own, then spread over the screen with bilinear filtering before the UI goes on top at the
// screen's own size. A textured triangle rather than a blit, since a blit cannot write into a
// multisampled framebuffer (the screenshots').
class GlSceneTarget {
public:
    GlSceneTarget();
    ~GlSceneTarget();
    GlSceneTarget(const GlSceneTarget&) = delete;
    GlSceneTarget& operator=(const GlSceneTarget&) = delete;

    // Binds a w x h target for drawing (made or resized as needed) and remembers the
    // framebuffer that was bound, to come back to. False when the driver refuses it.
    bool Begin(int w, int h);
    // Back to the framebuffer bound at Begin, the target spread over its screenW x screenH.
    void End(int screenW, int screenH);
    // Gives the buffers back (the full-scale frame needs none).
    void Release();

private:
    GlProgram upscale_;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
    int w_ = 0, h_ = 0;
    GLint previousDraw_ = 0, previousRead_ = 0;
    GLint filter_ = GL_LINEAR;
};

}  // namespace aloft
