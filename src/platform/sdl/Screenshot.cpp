/*
 * Draws a single frame off screen and saves it as a PNG: the context comes first, then a renderer
 * inside it, then draw, resolve, read back and write. Each failure logs a warning and returns
 * false.
 */
#include "platform/sdl/Screenshot.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/sdl/OffscreenContext.h"

namespace aloft {

bool RenderSceneToPng(Scene& scene, int w, int h, const std::string& path, float sceneScale) {
    OffscreenContext context(w, h);
    if (!context.ok()) {
        Log::Warning(Str() << "screenshot: no OpenGL 3.3 context: " << context.error());
        return false;
    }
    try {
        // Declared after the context and so destroyed before it, while the GL context its objects
        // belong to still exists.
        GlRenderer renderer;
        context.BindForDrawing();
        renderer.Draw(scene, w, h, sceneScale);
        // The default framebuffer here is multisampled, so it is resolved before ReadPixels.
        context.Resolve();
        std::vector<uint8_t> rgba;
        if (!renderer.ReadPixels(w, h, rgba)) {
            Log::Warning("screenshot: cannot read the frame back");
            return false;
        }
        if (!GlRenderer::WritePng(path, w, h, rgba)) {
            Log::Warning(Str() << "screenshot: cannot write " << path);
            return false;
        }
    } catch (const std::exception& e) {
        Log::Warning(Str() << "screenshot: " << e.what());
        return false;
    }
    return true;
}

}  // namespace aloft
