/*
 * Builds triangle lists that face the camera, appending to the caller's vertex list. A strip finds
 * a direction of travel at each point, crosses it with the direction to the eye to get a sideways
 * offset, and joins neighbouring left and right pairs into two triangles. Shares along the strip
 * choose width, colour and uv.x, and SharesByLength can supply them. Strips thinner than a minimum
 * pixel width are widened and faded; sprites keep the size they are given.
 */
#include "platform/render/RibbonGeometry.h"

#include <algorithm>
#include <cmath>

namespace aloft {

float RibbonGeometry::PixelWidth(Vec3 at, float pixels, const View& view) {
    if (view.orthographic) return pixels * view.metresPerPixel;
    // Depth is measured along the camera's forward axis and kept positive, so points beside or
    // behind the camera still get a usable width. At 0.001 metres per pixel, 1.5 pixels at depth
    // 100 are 0.15 m.
    const float depth = std::max(Vec3::Dot(at - view.position, view.forward), 1e-3f);
    return pixels * view.metresPerPixel * depth;
}

std::vector<float> RibbonGeometry::SharesByLength(const std::vector<Vec3>& points, bool loop) {
    std::vector<float> shares(points.size(), 0.0f);
    if (points.size() < 2) return shares;
    float total = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        total += Vec3::Distance(points[i - 1], points[i]);
        shares[i] = total;
    }
    // The closing edge counts towards the total, so a looped unit square gets 0, 0.25, 0.5 and
    // 0.75; AddStrip supplies the final 1.
    if (loop) total += Vec3::Distance(points.back(), points.front());
    for (float& s : shares) s = total > 0.0f ? s / total : 0.0f;
    return shares;
}

void RibbonGeometry::AddStrip(const std::vector<Vec3>& points, const std::vector<float>& shares,
                              const std::function<float(float)>& widthAt,
                              const std::function<Color(float)>& colorAt, bool loop,
                              const View& view, std::vector<Vertex>& out) {
    const size_t n = points.size();
    if (n < 2) return;
    const size_t count = loop ? n + 1 : n;  // the loop repeats the first point at the end
    auto point = [&](size_t i) { return points[i % n]; };
    auto share = [&](size_t i) { return i >= n ? 1.0f : shares[i]; };

    std::vector<Vertex> left(count), right(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 p = point(i);
        // On a loop the first and the repeated last point see the same neighbours, so their
        // tangents match at the seam. An open end uses itself as the missing neighbour.
        Vec3 prev = i > 0 ? point(i - 1) : (loop ? point(n - 1) : p);
        Vec3 next = i + 1 < count ? point(i + 1) : (loop ? point(1) : p);
        Vec3 tangent = (next - prev).Normalized();
        // The neighbours coincide when a path doubles back on itself, so one adjoining segment
        // gives the direction instead.
        if (tangent == Vec3{}) tangent = (next - p).Normalized();
        if (tangent == Vec3{}) tangent = (p - prev).Normalized();
        const Vec3 toEye = view.orthographic ? -view.forward : (view.position - p).Normalized();
        Vec3 side = Vec3::Cross(tangent, toEye).Normalized();
        // Seen end-on (or a zero-length strip): any side will do; the strip is a dot.
        if (side == Vec3{}) side = view.right;
        const float s = share(i);
        float width = std::max(widthAt(s), 0.0f);
        Color c = colorAt(s);
        const float minWidth = PixelWidth(p, view.minPixels, view);
        if (width < minWidth) {
            // Alpha falls by the same ratio as the width was raised: 0.05 m widened to 0.15 m
            // keeps a third. minWidth is above zero here because width is not negative.
            c.a *= width / minWidth;
            width = minWidth;
        }
        const Vec3 half = side * (0.5f * width);
        left[i] = {p - half, {s, 0.0f}, c};
        right[i] = {p + half, {s, 1.0f}, c};
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        out.insert(out.end(),
                   {left[i], right[i], right[i + 1], left[i], right[i + 1], left[i + 1]});
    }
}

// Uses the camera's own right and up axes, so all sprites of one view lie parallel; uv (0, 0) is
// at the lower left.
void RibbonGeometry::AddSprite(Vec3 center, float size, Color color, const View& view,
                               std::vector<Vertex>& out) {
    const Vec3 r = view.right * (0.5f * size);
    const Vec3 u = view.up * (0.5f * size);
    const Vertex a{center - r - u, {0, 0}, color}, b{center + r - u, {1, 0}, color};
    const Vertex c{center + r + u, {1, 1}, color}, d{center - r + u, {0, 1}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace aloft
