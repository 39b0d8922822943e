#pragma once

#include <array>

#include "platform/core/Color.h"
#include "platform/core/Vec3.h"
#include "platform/render/Mat4.h"
#include "platform/render/RibbonGeometry.h"

namespace aloft {

class Camera;
class GlProgram;
class Scene;

// What every pass needs to know about the camera being drawn and the sun lighting it.
struct GlView {
    Camera* camera = nullptr;
    Mat4 view;
    Mat4 projection;
    Mat4 viewProjection;
    Vec3 position;
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    bool orthographic = false;
    float metresPerPixel = 0.0f;  // see RibbonGeometry::View
    std::array<int, 4> pixelRect{};
    std::array<float, 24> frustumPlanes{};  // six planes a*x + b*y + c*z + d >= 0 inside

    // The sun and sky.
    Vec3 toSun{0, 1, 0};
    Color sunColor;
    Color ambient;
    Color zenith;
    Color horizon;
    float fogDensity = 0.0f;  // per metre

    // Shadow map lookup (world to shadow-map uv and depth), when the sun casts shadows.
    Mat4 shadowMatrix;
    float shadowTexel = 0.0f;                // 0: no shadow map
    float shadowCasterUv[4] = {0, 0, 0, 0};  // where in the map the casters lie (GlShadowMap)

    // Camera, sun and sky of a scene for one camera drawn into a screen of w x h pixels.
    static GlView For(Camera& camera, const Scene& scene, int screenWidth, int screenHeight);

    // Sets the atmosphere uniforms of a program in use.
    void ApplyAtmosphere(GlProgram& program) const;
    RibbonGeometry::View RibbonView() const;
    // The sphere lies at least partly inside the view frustum.
    bool SphereVisible(Vec3 center, float radius) const;
};

}  // namespace aloft

namespace aloft {

// Level ground drawn under a view: every ray that meets the plane at height y less than
// `reach` from the camera, measured level, between the near and the far clip plane, ends on it.
struct GlLevelGround {
    float y = 0.0f;
    float reach = 0.0f;  // metres
};

// A blended thing to draw after everything opaque, sorted far to near across passes.
struct GlTransparentItem {
    float distance = 0.0f;  // camera to the thing's centre, metres
    int pass = 0;           // who draws it (GlRenderer's pass numbers)
    size_t index = 0;       // the pass's own item number
};

}  // namespace aloft
