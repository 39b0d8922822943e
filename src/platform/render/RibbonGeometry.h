#pragma once

#include <functional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

namespace aloft {

// Camera-facing triangles for lines, trails, particles and debug lines, built on the CPU
// into a triangle list of world-space vertices. uv.x runs along a strip (0..1), uv.y across
// it (0..1); a sprite has uv 0..1 over its square.
class RibbonGeometry {
public:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };

    // What the strips face.
    struct View {
        Vec3 position;          // camera position
        Vec3 forward{0, 0, 1};  // camera forward (unit)
        Vec3 right{1, 0, 0};    // camera right (unit)
        Vec3 up{0, 1, 0};       // camera up (unit)
        bool orthographic = false;
        // Metres covered by one pixel at depth 1 m (perspective) or anywhere (orthographic).
        float metresPerPixel = 0.0f;
        // Strips are never drawn thinner than this many pixels; a thinner one fades instead.
        float minPixels = 1.5f;
    };

    // A strip through `points`; width and colour at each point's share 0..1 of the length.
    // With `loop` the last point joins the first. Fewer than two points draw nothing.
    static void AddStrip(const std::vector<Vec3>& points, const std::vector<float>& shares,
                         const std::function<float(float)>& widthAt,
                         const std::function<Color(float)>& colorAt, bool loop, const View& view,
                         std::vector<Vertex>& out);
    // Shares by length along the points (0 at the first, 1 at the last).
    static std::vector<float> SharesByLength(const std::vector<Vec3>& points, bool loop);
    // A square of `size` metres across facing the camera.
    static void AddSprite(Vec3 center, float size, Color color, const View& view,
                          std::vector<Vertex>& out);
    // Width in metres of `pixels` pixels at a point.
    static float PixelWidth(Vec3 at, float pixels, const View& view);
};

}  // namespace aloft
