/*
 * Turns a camera component's settings and its node's pose into what drawing needs: a pixel
 * rectangle, view and projection matrices, and a per-layer culling answer. Screen projection
 * chains these: the pixel rectangle gives the aspect, the aspect gives the projection, and the
 * result is mapped back into the same rectangle. Nothing is cached, so changes to the fields or
 * the node take effect on the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

ALOFT_ENUM_NAMES(aloft::Camera::ClearFlags, {"Skybox", aloft::Camera::ClearFlags::Skybox},
                 {"SolidColor", aloft::Camera::ClearFlags::SolidColor},
                 {"Depth", aloft::Camera::ClearFlags::Depth},
                 {"Nothing", aloft::Camera::ClearFlags::Nothing});

namespace aloft {

Camera* Camera::Main(const Scene& scene) {
    Camera* first = nullptr;
    for (Camera* c : scene.FindComponents<Camera>()) {
        if (c->node().tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

bool Camera::Culls(int layer, Vec3 point, float radius, Vec3 cameraPosition,
                   Vec3 cameraForward) const {
    // Must come first: the layer is used below both as a shift count and as an array index.
    if (layer < 0 || layer >= SceneNode::kLayerCount) return true;
    if ((cullingMask & (1u << layer)) == 0) return true;
    const float limit = layerCullDistances[static_cast<size_t>(layer)];
    // Written as a negation so that a NaN limit, like zero or a negative one, means no distance
    // culling.
    if (!(limit > 0.0f)) return false;
    const Vec3 d = point - cameraPosition;
    const float distance = layerCullSpherical ? d.Length() : Vec3::Dot(d, cameraForward);
    // Tests the sphere's nearest point: with limit 100 and radius 5, distance 104 is kept and 106
    // is culled.
    return distance - radius > limit;
}

bool Camera::Culls(int layer, Vec3 point, float radius) const {
    return Culls(layer, point, radius, node().position(), node().forward());
}

Mat4 Camera::ViewMatrix() const {
    return Mat4::View(node().position(), node().rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Guard the divisions: a scene may set a zero or inverted range by mistake.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Scaled from the near plane so the depth range never collapses: near 0.3 with far 0 gives far
    // 0.3003.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    if (orthographic)
        return Mat4::Orthographic(std::max(orthographicSize, 1e-4f), aspect, nearPlane, farPlane);
    return Mat4::Perspective(std::clamp(fieldOfView, 0.01f, 179.0f), aspect, nearPlane, farPlane);
}

std::array<int, 4> Camera::PixelRect(int screenWidth, int screenHeight) const {
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    const float x0 = clamp01(rect.x), y0 = clamp01(rect.y);
    // The far edge is clamped, not the size: x -0.25 with w 0.5 leaves the visible 0 to 0.25.
    const float x1 = clamp01(rect.x + rect.w), y1 = clamp01(rect.y + rect.h);
    const int px = static_cast<int>(std::lround(x0 * static_cast<float>(screenWidth)));
    const int py = static_cast<int>(std::lround(y0 * static_cast<float>(screenHeight)));
    // Subtracting rounded edges makes neighbouring rects meet exactly: halves of a 101-pixel
    // screen get 51 and 50, where rounding each width would give 51 twice.
    const int pw = static_cast<int>(std::lround(x1 * static_cast<float>(screenWidth))) - px;
    const int ph = static_cast<int>(std::lround(y1 * static_cast<float>(screenHeight))) - py;
    // The minimum of 1 also keeps Aspect from dividing by zero.
    return {px, py, std::max(pw, 1), std::max(ph, 1)};
}

float Camera::Aspect(int screenWidth, int screenHeight) const {
    auto r = PixelRect(screenWidth, screenHeight);
    return static_cast<float>(r[2]) / static_cast<float>(r[3]);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const {
    const auto r = PixelRect(screenWidth, screenHeight);
    const Mat4 view = ViewMatrix();
    const Vec3 cameraSpace = view.MultiplyPoint(world);
    const Vec3 ndc = ProjectionMatrix(Aspect(screenWidth, screenHeight)).MultiplyPoint(cameraSpace);
    // Maps NDC -1..1 onto the rect: with left edge 100 and width 800, x 0 lands at 500. Depth
    // comes from camera space because the perspective divide loses which side of the camera a
    // point is on.
    return {static_cast<float>(r[0]) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(r[2]),
            static_cast<float>(r[1]) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(r[3]),
            cameraSpace.z};
}

void Camera::ViewRect::Reflect(Reflection<ViewRect>& r) {
    ALOFT_FIELD(r, x);
    ALOFT_FIELD(r, y);
    ALOFT_FIELD(r, w);
    ALOFT_FIELD(r, h);
}

void Camera::Reflect(Reflection<Camera>& r) {
    ALOFT_FIELD(r, fieldOfView);
    ALOFT_FIELD(r, nearClipPlane);
    ALOFT_FIELD(r, farClipPlane);
    ALOFT_FIELD(r, cullingMask).Range(0, 4294967295.0);  // a bit mask, not a quantity
    ALOFT_FIELD(r, layerCullDistances);
    ALOFT_FIELD(r, layerCullSpherical);
    ALOFT_FIELD(r, orthographic);
    ALOFT_FIELD(r, orthographicSize);
    ALOFT_FIELD(r, rect);
    ALOFT_FIELD(r, depth);
    ALOFT_FIELD(r, clearFlags);
    ALOFT_FIELD(r, backgroundColor);
}

ALOFT_COMPONENT(Camera)

}  // namespace aloft
