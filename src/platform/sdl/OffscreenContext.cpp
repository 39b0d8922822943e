/*
 * Builds a hidden SDL window with an OpenGL context, and framebuffers whose size is independent of
 * that window. Drawing goes to the multisampled framebuffer if there is one, otherwise to the
 * plain one; Resolve copies the colour across and leaves the plain one bound for reading. The
 * constructor stops at the first failure with error_ set and ok_ still false, and the destructor
 * frees whatever had been made by then.
 */
#include "platform/sdl/OffscreenContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace aloft {

struct OffscreenContext::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    GLuint resolved = 0, resolvedColor = 0, resolvedDepth = 0;
    GLuint multi = 0, multiColor = 0, multiDepth = 0;
};

namespace {

// Colour and depth attachments of one framebuffer; samples <= 1 is a plain one.
bool MakeFramebuffer(int w, int h, int samples, GLuint& fbo, GLuint& color, GLuint& depth) {
    // The handles are written to the caller's variables as they are made, so an incomplete
    // framebuffer can still be deleted through Impl.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    // One packed renderbuffer serves both depth and stencil. It needs the same sample count as the
    // colour one, or the framebuffer is incomplete.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height, int samples)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    // Without a display the offscreen driver renders through EGL, with no X server at all.
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, and an SDL_VIDEODRIVER set by the user wins. The hint has
    // to come before the video subsystem starts, which is when SDL picks its driver.
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    // Records that the destructor owes a matching SDL_QuitSubSystem; SDL counts these calls, so
    // other users of video are not shut down.
    impl_->sdlStarted = true;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The 64 x 64 size does not limit the picture, since drawing goes to framebuffers of width x
    // height.
    impl_->window =
        SDL_CreateWindow("aloft offscreen", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!impl_->window) {
        error_ = std::string("SDL window: ") + SDL_GetError();
        return;
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        error_ = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // Both this check and Description query the current context, so they must follow
    // SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33) {
        error_ = "OpenGL 3.3 or later is needed, got " + Description();
        return;
    }
    if (!MakeFramebuffer(width, height, 1, impl_->resolved, impl_->resolvedColor,
                         impl_->resolvedDepth)) {
        error_ = "incomplete framebuffer";
        return;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for more samples than the driver has is a GL error, so the count is lowered: 4 wanted
    // with a maximum of 2 gives 2. At 1 or less no second framebuffer is made and multi stays 0.
    samples = samples < maxSamples ? samples : maxSamples;
    if (samples > 1 && !MakeFramebuffer(width, height, samples, impl_->multi, impl_->multiColor,
                                        impl_->multiDepth)) {
        error_ = "incomplete multisampled framebuffer";
        return;
    }
    BindForDrawing();
    ok_ = true;
}

OffscreenContext::~OffscreenContext() {
    if (impl_->context) {
        // Deleting acts on the current context, and another may have been made current since.
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
        GLuint fbos[] = {impl_->resolved, impl_->multi};
        GLuint rbs[] = {impl_->resolvedColor, impl_->resolvedDepth, impl_->multiColor,
                        impl_->multiDepth};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL ignores the name 0, so handles that were never made need no test here.
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(4, rbs);
        SDL_GL_DeleteContext(impl_->context);
    }
    // Torn down in reverse order of creation: context, window, then the subsystem.
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenContext::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->multi ? impl_->multi : impl_->resolved);
    glViewport(0, 0, width_, height_);
}

void OffscreenContext::Resolve() {
    if (impl_->multi) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->multi);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->resolved);
        // A multisample resolve needs source and target rectangles of equal size. Only colour is
        // copied, so the plain framebuffer's depth does not hold the scene's.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->resolved);
}

std::string OffscreenContext::Description() const {
    auto text = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        // glGetString gives null on failure, and a std::string must not be built from that.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return "OpenGL " + text(GL_VERSION) + ", " + text(GL_RENDERER);
}

}  // namespace aloft
