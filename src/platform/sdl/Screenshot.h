#pragma once

#include <string>

namespace aloft {

class Scene;

// Draws the scene as it stands into a w x h PNG, through a hidden window and context of its
// own (SDL's offscreen driver when there is no DISPLAY). False, with one line on the log,
// when no OpenGL 3.3 context can be made or the file cannot be written. `sceneScale` as
// GlRenderer::Draw's.
bool RenderSceneToPng(Scene& scene, int w, int h, const std::string& path, float sceneScale = 1.0f);

}  // namespace aloft
