/*
 * Gathers, once per camera, the numbers a draw needs: matrices, camera axes, pixel scale, frustum
 * planes, sun and sky. GlView::For computes them from the Camera and the scene's sun Light, and
 * the other methods only read the result, as shader uniforms, as a ribbon view or as a visibility
 * test. The shadow fields are not touched here, so they keep their "no shadow map" defaults.
 */
#include "platform/render/gl/GlView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

Vec3 Rgb(Color c, float k = 1.0f) {
    return {c.r * k, c.g * k, c.b * k};
}

}  // namespace

// The view keeps a pointer to the camera, so the camera must outlive it. Fog density is 3 divided
// by the visibility, so 6000 m gives 0.0005 per metre; a visibility of zero or less, or an
// orthographic camera, gives no fog.
GlView GlView::For(Camera& camera, const Scene& scene, int screenWidth, int screenHeight) {
    GlView v;
    v.camera = &camera;
    v.pixelRect = camera.PixelRect(screenWidth, screenHeight);
    const float aspect = static_cast<float>(v.pixelRect[2]) / static_cast<float>(v.pixelRect[3]);
    v.view = camera.ViewMatrix();
    v.projection = camera.ProjectionMatrix(aspect);
    v.viewProjection = v.projection * v.view;
    const SceneNode& n = camera.node();
    v.position = n.position();
    v.forward = n.forward();
    v.right = n.right();
    v.up = n.up();
    v.orthographic = camera.orthographic;
    const float height = static_cast<float>(v.pixelRect[3]);
    if (v.orthographic) {
        // The orthographic size is half the visible height: size 500 over 1000 pixels is 1 metre
        // per pixel at any distance.
        v.metresPerPixel = 2.0f * camera.orthographicSize / height;
    } else {
        const double half = 0.5 * camera.fieldOfView * kRadPerDegDouble;
        // In perspective this is the size of a pixel at one metre's distance, to be multiplied by
        // the real one: 60 degrees over 1000 pixels gives about 0.00115, or 1.15 m at 1 km.
        v.metresPerPixel = static_cast<float>(2.0 * std::tan(half)) / height;
    }
    // Gribb and Hartmann: the planes are sums and differences of the matrix rows.
    const Mat4& m = v.viewProjection;
    // Planes come in pairs per row: left and right from x, bottom and top from y, near and far
    // from z. For p = 3 the row is 1 and the sign -1, which is w - y >= 0, the top.
    for (int p = 0; p < 6; ++p) {
        const int row = p / 2;
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        float plane[4];
        for (int c = 0; c < 4; ++c) plane[c] = m.at(3, c) + sign * m.at(row, c);
        // Dividing by the normal's length turns the plane value into a distance in metres, which
        // SphereVisible compares with a radius. A zero normal becomes an all-zero plane that
        // rejects no sphere of radius zero or more.
        const float len =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int c = 0; c < 4; ++c)
            v.frustumPlanes[static_cast<size_t>(p * 4 + c)] = len > 0 ? plane[c] / len : 0;
    }

    // Without a sun, a default-made Light supplies colours, intensity and fog, and the static
    // default direction stands in for a real one.
    const Light* sun = Light::Sun(scene);
    const Light defaults;
    const Light& l = sun ? *sun : defaults;
    // The light's direction points away from the sun, hence the minus: light falling along (0, -1,
    // 0) gives (0, 1, 0).
    v.toSun = -(sun ? sun->direction() : Light::DefaultDirection()).Normalized();
    // A negative intensity counts as none. The factor is multiplied into sunColor here, so
    // ApplyAtmosphere must not apply it again.
    const float k = std::max(l.intensity, 0.0f);
    v.sunColor = {l.color.r * k, l.color.g * k, l.color.b * k, 1.0f};
    v.ambient = l.ambientColor;
    v.zenith = l.skyZenithColor;
    v.horizon = l.skyHorizonColor;
    // A map seen from straight above shows the ground as it is.
    v.fogDensity = l.fogVisibility > 0.0f && !v.orthographic ? 3.0f / l.fogVisibility : 0.0f;
    return v;
}

void GlView::ApplyAtmosphere(GlProgram& program) const {
    program.Set("uSunDir", toSun);
    program.Set("uSunColor", Rgb(sunColor));
    program.Set("uZenith", Rgb(zenith));
    program.Set("uHorizon", Rgb(horizon));
    program.Set("uFogDensity", fogDensity);
    program.Set("uCameraPos", position);
    program.Set("uAmbient", Rgb(ambient));
    // The perspective scale, which grows with distance, goes in x and the fixed orthographic one
    // in y; the other component is zero.
    program.Set("uPixelMetres",
                orthographic ? Vec2{0.0f, metresPerPixel} : Vec2{metresPerPixel, 0.0f});
}

RibbonGeometry::View GlView::RibbonView() const {
    RibbonGeometry::View r;
    r.position = position;
    r.forward = forward;
    r.right = right;
    r.up = up;
    r.orthographic = orthographic;
    r.metresPerPixel = metresPerPixel;
    return r;
}

// True means that no single plane rules the sphere out, so one near a frustum corner can pass
// while lying just outside. With radius 10, a centre 12 m behind a plane is rejected and one 8 m
// behind is kept.
bool GlView::SphereVisible(Vec3 center, float radius) const {
    for (int p = 0; p < 6; ++p) {
        const float* q = &frustumPlanes[static_cast<size_t>(p * 4)];
        if (q[0] * center.x + q[1] * center.y + q[2] * center.z + q[3] < -radius) return false;
    }
    return true;
}

}  // namespace aloft
