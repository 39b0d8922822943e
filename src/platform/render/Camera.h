#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Color.h"
#include "platform/core/Vec3.h"
#include "platform/render/Mat4.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// A view into the scene from its node: the node's forward is the view direction and its up
// the screen's up. Every enabled camera on an active node draws, in order of `depth`, into its
// `rect` of the screen; the UI is drawn over all of them.
class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    // Part of the screen, each 0..1 from the bottom-left corner.
    struct ViewRect {
        float x = 0.0f;
        float y = 0.0f;
        float w = 1.0f;
        float h = 1.0f;
        static void Reflect(Reflection<ViewRect>& r);
    };

    float fieldOfView = 60.0f;           // vertical, degrees
    float nearClipPlane = 0.3f;          // metres
    float farClipPlane = 1000.0f;        // metres
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n set: layer n is drawn
    // Per layer, metres beyond which things on that layer are not drawn; 0 leaves the far
    // clip plane as the only limit.
    std::array<float, 32> layerCullDistances{};
    // Cull distances measured from the camera in every direction, not along its forward axis.
    bool layerCullSpherical = false;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, metres
    ViewRect rect;
    float depth = 0.0f;  // lower draws first; the higher one draws over it
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};  // for SolidColor

    // The camera tagged "MainCamera", else the first camera in scene order; both active and
    // enabled. Null when there is none.
    static Camera* Main(const Scene& scene);

    // Whether a thing on `layer`, whose bounding sphere has centre `point` and `radius`, is
    // skipped by the mask or the layer's cull distance for a camera at `cameraPosition`
    // looking along `cameraForward` (unit). Frustum clipping is separate.
    bool Culls(int layer, Vec3 point, float radius, Vec3 cameraPosition, Vec3 cameraForward) const;
    // The same for this camera's node pose.
    bool Culls(int layer, Vec3 point, float radius = 0.0f) const;

    // Camera pose without scale: world to camera space (x right, y up, z forward).
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // The rect in whole pixels of a screen: x, y from the bottom-left, w, h at least 1.
    std::array<int, 4> PixelRect(int screenWidth, int screenHeight) const;
    float Aspect(int screenWidth, int screenHeight) const;
    // Pixels from the bottom-left of the screen; z is the depth along the view axis in metres
    // (negative behind the camera).
    Vec3 WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const;

    static void Reflect(Reflection<Camera>& r);
};

}  // namespace aloft
