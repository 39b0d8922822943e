/*
 * Produces the triangles covering the filled part of an image, in a unit square whose origin is
 * the lower left. Images that are not of the filled type get the full square; the others get a bar
 * or a pie slice according to method, origin and amount. Pie slices are cut at the square's
 * corners and built as triangles around the centre. Output is appended, and Area measures such a
 * list.
 */
#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"

namespace aloft {

namespace {

void Quad(Vec2 lo, Vec2 hi, std::vector<Vec2>& out) {
    out.insert(out.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
}

// The point where a ray from the centre at `degrees` (measured from `start`, turning the
// given way) leaves the unit square.
Vec2 BorderPoint(Vec2 start, float degrees, bool clockwise) {
    // The start direction is rotated by this angle; positive angles turn counter-clockwise, so
    // clockwise negates it.
    const double a = (clockwise ? -degrees : degrees) * kRadPerDegDouble;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const Vec2 d{start.x * c - start.y * s, start.x * s + start.y * c};
    // Scaling the larger component to 0.5 puts the point on a side. From the bottom, 30 degrees
    // counter-clockwise gives d = (0.5, -0.866) and the point (0.789, 0).
    const float k = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return {0.5f + d.x * k, 0.5f + d.y * k};
}

}  // namespace

void UiGeometry::Fill(const Image& image, std::vector<Vec2>& triangles) {
    Fill(image.type, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
         triangles);
}

void UiGeometry::Fill(Image::Type type, Image::FillMethod method, int origin, bool clockwise,
                      float amount, std::vector<Vec2>& out) {
    if (type != Image::Type::Filled) {
        Quad({0, 0}, {1, 1}, out);
        return;
    }
    // NaN and infinity become 0 and draw nothing, as clamp alone would let NaN through.
    const float f = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (f <= 0.0f) return;
    switch (method) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the right, any other value from the left: an amount of 0.25
            // covers x from 0.75 to 1 or from 0 to 0.25.
            if (origin == 1)
                Quad({1 - f, 0}, {1, 1}, out);
            else
                Quad({0, 0}, {f, 1}, out);
            return;
        case Image::FillMethod::Vertical:
            if (origin == 1)
                Quad({0, 1 - f}, {1, 1}, out);
            else
                Quad({0, 0}, {1, f}, out);
            return;
        case Image::FillMethod::Radial360: {
            static const Vec2 kStarts[4] = {
                {0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // bottom, right, top, left
            // An origin outside 0..3 falls back to the bottom.
            const Vec2 start = kStarts[origin >= 0 && origin < 4 ? origin : 0];
            // Corners sit at 45, 135, 225 and 315 degrees from any start: split there, so
            // every piece's edge runs along one side of the square.
            const float sweep = 360.0f * f;
            std::vector<float> angles{0.0f};
            // An amount of 0.5 sweeps 180 degrees and gives 0, 45, 135, 180, so three triangles.
            // The strict comparison avoids an empty triangle when the sweep ends exactly on a
            // corner.
            for (float corner = 45.0f; corner < sweep; corner += 90.0f) angles.push_back(corner);
            angles.push_back(sweep);
            const Vec2 centre{0.5f, 0.5f};
            for (size_t i = 0; i + 1 < angles.size(); ++i) {
                Vec2 a = BorderPoint(start, angles[i], clockwise);
                Vec2 b = BorderPoint(start, angles[i + 1], clockwise);
                // Counter-clockwise on screen either way.
                if (clockwise) std::swap(a, b);
                out.insert(out.end(), {centre, a, b});
            }
            return;
        }
    }
}

// Adds absolute areas, so winding does not matter but overlaps count twice; one or two leftover
// points are ignored. A half-filled image gives about 0.5.
float UiGeometry::Area(const std::vector<Vec2>& t) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 u = t[i + 1] - t[i], v = t[i + 2] - t[i];
        area += 0.5f * std::abs(u.x * v.y - u.y * v.x);
    }
    return area;
}

}  // namespace aloft
