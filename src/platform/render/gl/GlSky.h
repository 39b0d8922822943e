#pragma once

#include "platform/render/gl/GlApi.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlView.h"

namespace aloft {

// The sky, drawn after the opaque things where the depth is still clear. SkyColor per pixel
// was dear on the software renderer, and it is smooth: it is taken at the corners of a grid and
// interpolated. The grid's lines run along the horizon, one on it, where the gradient turns
// sharply, and lie as far apart as keeps the interpolation within two levels of 255 (closer
// round the sun). The sun's disc is worked out per pixel in a rectangle round it. Cells that
// the level ground surely covers are left out: the software renderer pays for every pixel a
// triangle covers, even where the depth test fails.
class GlSky {
public:
    GlSky();
    ~GlSky();
    GlSky(const GlSky&) = delete;
    GlSky& operator=(const GlSky&) = delete;

    // Into the view's viewport, already set; leaves depth writes on and faces culled. Where
    // the level ground drawn under the view (if any) surely covers the screen, nothing.
    void Draw(const GlView& view, const std::optional<GlLevelGround>& ground);
    // The shaders' SkyColor (GlShaders) for the view's sun and sky, without the sun's disc: it
    // judges how finely the grid must sample, and tests hold the picture to it.
    static Vec3 SkyColor(const GlView& view, Vec3 dir);

private:
    GlProgram grid_;
    GlProgram exact_;
    GLuint gridVao_ = 0;
    GLuint gridVbo_ = 0;
    GLuint gridEbo_ = 0;
    GLuint emptyVao_ = 0;
    struct Point {
        float x = 0, y = 0;    // NDC
        bool covered = false;  // surely by the level ground
        Vec3 colour;
    };
    std::vector<Point> lattice_;
    std::vector<float> vertices_;  // NDC x, y
    std::vector<uint32_t> indices_;
};

}  // namespace aloft
