#pragma once

#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/sdl/Screenshot.h"

namespace aloft::test {

// The scene rendered offscreen through the screenshot path (`path` is the PNG it goes through)
// and read back: top row first, `channels` (3 or 4) bytes a pixel; empty when it failed.
// `sceneScale` below 1 draws the 3D view that much smaller each way (GlRenderer::Draw).
inline std::vector<uint8_t> RenderPixels(Scene& scene, int w, int h, int channels,
                                         const std::string& path, float sceneScale = 1.0f) {
    if (!RenderSceneToPng(scene, w, h, path, sceneScale)) return {};
    int pw = 0, ph = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &pw, &ph, &n, channels);
    if (!data) return {};
    std::vector<uint8_t> out;
    if (pw == w && ph == h)
        out.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) *
                                    static_cast<size_t>(channels));
    stbi_image_free(data);
    return out;
}

}  // namespace aloft::test
