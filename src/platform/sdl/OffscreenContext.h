#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aloft {

// A hidden window with an OpenGL 3.3 core context and a framebuffer of its own, for
// screenshots, tests and benchmarks. With no DISPLAY it uses SDL's offscreen (EGL) driver.
// While it lives, its context is current and its framebuffer bound for drawing and reading.
class OffscreenContext {
public:
    // Fails softly: check ok() and error(). samples > 1 gives a multisampled framebuffer that
    // Resolve() blits to the one read back.
    OffscreenContext(int width, int height, int samples = 4);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Binds the framebuffer to draw into.
    void BindForDrawing();
    // Resolves multisampling and binds the plain framebuffer for reading (and drawing).
    void Resolve();
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe ..."
    std::string Description() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace aloft
