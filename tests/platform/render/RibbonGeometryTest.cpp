/*
 * Builds small ribbons, a closed loop and a sprite as plain vertex lists and checks them by
 * arithmetic, without drawing anything. Each strip takes its points, one share per point, and
 * width and colour callbacks that are called with a share. The triangles land in the caller's
 * vector, six vertices to a quad, where the tests read them back.
 */
#include "platform/render/RibbonGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace aloft {
namespace {

using Vertex = RibbonGeometry::Vertex;

RibbonGeometry::View LookingAlongZ() {
    RibbonGeometry::View v;
    v.position = {0, 0, -10};
    v.metresPerPixel = 0.001f;  // 1 mm per pixel at 1 m
    return v;
}

TEST(RibbonGeometryTest, StripFacesTheCameraWithItsWidthAndColours) {
    const std::vector<Vec3> points{{0, 0, 0}, {0, 4, 0}};
    std::vector<Vertex> out;
    // The width callback gives 2 at share 0 and 1 at share 1, so the edges lie 1.0 and then 0.5
    // from the centre line.
    RibbonGeometry::AddStrip(
        points, RibbonGeometry::SharesByLength(points, false), [](float s) { return 2.0f - s; },
        [](float s) {
            return Color{s, 0, 0, 1};
        },
        false, LookingAlongZ(), out);
    ASSERT_EQ(out.size(), 6u);  // one quad
    for (const Vertex& v : out) {
        EXPECT_NEAR(v.position.z, 0.0f, 1e-6f);  // spread across the view, not along it
        const bool start = v.position.y == 0.0f;
        EXPECT_NEAR(std::abs(v.position.x), start ? 1.0f : 0.5f,
                    1e-5f);  // half the width each side
        EXPECT_FLOAT_EQ(v.color.r, start ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(v.uv.x, start ? 0.0f : 1.0f);
    }
}

TEST(RibbonGeometryTest, TooThinStripsKeepAFewPixelsAndFade) {
    const std::vector<Vec3> points{{0, 0, 0}, {0, 1, 0}};
    std::vector<Vertex> out;
    RibbonGeometry::View view = LookingAlongZ();  // 10 m away: 1.5 px = 15 mm
    // The 5 mm width is below the 15 mm minimum, so the strip is drawn 15 mm wide, 7.5 mm each
    // side, and its alpha drops to 5/15.
    RibbonGeometry::AddStrip(
        points, {0, 1}, [](float) { return 0.005f; },
        [](float) {
            return Color{1, 1, 1, 1};
        },
        false, view, out);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(std::abs(out[0].position.x), 0.0075f, 1e-5f);
    EXPECT_NEAR(out[0].color.a, 0.005f / 0.015f, 1e-4f);
}

TEST(RibbonGeometryTest, LoopsCloseAndShortListsDrawNothing) {
    std::vector<Vertex> out;
    auto width = [](float) { return 1.0f; };
    auto colour = [](float) { return Color::White(); };
    // A single point has no segment to draw. The vector stays empty, so the count after the square
    // is the square's alone.
    RibbonGeometry::AddStrip({{1, 1, 1}}, {0}, width, colour, false, LookingAlongZ(), out);
    EXPECT_TRUE(out.empty());
    const std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    RibbonGeometry::AddStrip(square, RibbonGeometry::SharesByLength(square, true), width, colour,
                             true, LookingAlongZ(), out);
    EXPECT_EQ(out.size(), 4u * 6u);  // four sides
    // The closing side counts towards the length: the corners lie at 0, 1, 2 and 3 of a perimeter
    // of 4, and the last share is 0.75, not 1.
    EXPECT_EQ(RibbonGeometry::SharesByLength(square, true),
              (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
}

TEST(RibbonGeometryTest, SpriteIsASquareAcrossTheView) {
    std::vector<Vertex> out;
    RibbonGeometry::AddSprite({0, 0, 5}, 2.0f, Color::White(), LookingAlongZ(), out);
    ASSERT_EQ(out.size(), 6u);
    for (const Vertex& v : out) {
        EXPECT_FLOAT_EQ(v.position.z, 5.0f);
        EXPECT_FLOAT_EQ(std::abs(v.position.x), 1.0f);
        EXPECT_FLOAT_EQ(std::abs(v.position.y), 1.0f);
    }
}

}  // namespace
}  // namespace aloft
