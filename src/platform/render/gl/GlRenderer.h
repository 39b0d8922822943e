#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aloft {

class Scene;

// Draws a scene with OpenGL 3.3 core into the framebuffer bound when Draw is called.
//
// Frame: every active, enabled Camera in ascending `depth` (scene order among equals), each
// in its own screen rectangle (viewport and scissor), cleared as its clearFlags say: the sun's
// shadow map (made once, for the first perspective camera), opaque meshes and terrain near to
// far, the level ground out to the horizon, the sky where nothing was drawn (Skybox), then
// everything blended far to near (transparent meshes, lines, trails, particles), then debug
// lines on top. Then the UI over the whole screen. At a scene scale below 1 the cameras draw
// into a smaller target of the renderer's own (GlSceneTarget), spread over the screen before the
// UI.
//
// Handedness: camera space keeps the world's left-handed axes (x right, y up, z forward into
// the screen) and the projection maps z straight to NDC depth, so nothing is mirrored and
// counter-clockwise-from-outside triangles are front faces (glFrontFace(GL_CCW), back faces
// culled).
//
// No OpenGL type appears here, so the window driver can hold one without GL headers.
class GlRenderer {
public:
    // Needs a current GL 3.3+ context; loads the shaders (std::runtime_error with the driver's
    // log if one does not build) and the default font.
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Every camera in the scene (by depth), then the UI. Below a `sceneScale` of 1 the cameras
    // draw into a target that much smaller each way, spread over the screen before the UI, which
    // is always drawn at the screen's size.
    void Draw(Scene& scene, int screenWidth, int screenHeight, float sceneScale = 1.0f);
    // Only the scene's UI, over what is drawn already (nothing cleared): an overlay of its own.
    void DrawUi(Scene& scene, int screenWidth, int screenHeight);
    // The bound read framebuffer's pixels, RGBA, top row first.
    bool ReadPixels(int w, int h, std::vector<uint8_t>& rgba);
    static bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace aloft
