#include "platform/render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace aloft {
namespace {

using Method = Image::FillMethod;

// Every corner of the triangles lies in [lo, hi].
void ExpectWithin(const std::vector<Vec2>& t, Vec2 lo, Vec2 hi) {
    for (Vec2 p : t) {
        EXPECT_GE(p.x, lo.x - 1e-5f);
        EXPECT_LE(p.x, hi.x + 1e-5f);
        EXPECT_GE(p.y, lo.y - 1e-5f);
        EXPECT_LE(p.y, hi.y + 1e-5f);
    }
}

TEST(UiGeometryTest, FillsCoverTheirShareFromTheirOrigin) {
    struct Case {
        Method method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 lo, hi;  // where the filled part must lie
    };
    const Case cases[] = {
        {Method::Horizontal, 0, true, 0.3f, {0, 0}, {0.3f, 1}},
        {Method::Horizontal, 1, true, 0.3f, {0.7f, 0}, {1, 1}},
        {Method::Vertical, 0, true, 0.6f, {0, 0}, {1, 0.6f}},
        {Method::Vertical, 1, true, 0.6f, {0, 0.4f}, {1, 1}},
        // A quarter from the bottom: clockwise sweeps into the lower left, the other way the
        // lower right.
        {Method::Radial360, 0, true, 0.25f, {0, 0}, {0.5f, 0.5f}},
        {Method::Radial360, 0, false, 0.25f, {0.5f, 0}, {1, 0.5f}},
        {Method::Radial360, 2, true, 0.25f, {0.5f, 0.5f}, {1, 1}},  // from the top, clockwise:
                                                                    // upper right
        {Method::Radial360, 1, true, 0.5f, {0, 0}, {1, 0.5f}},  // from the right, half: the lower
                                                                // half
    };
    for (const Case& c : cases) {
        std::vector<Vec2> t;
        UiGeometry::Fill(Image::Type::Filled, c.method, c.origin, c.clockwise, c.amount, t);
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin "
                                          << c.origin << " clockwise " << c.clockwise);
        EXPECT_NEAR(UiGeometry::Area(t), c.amount, 1e-5f);
        ExpectWithin(t, c.lo, c.hi);
    }
}

TEST(UiGeometryTest, RadialFillSweepsItsAngleAlongTheBorder) {
    // The amount is a share of the turn, not of the area; the two agree at every eighth.
    for (float amount : {0.125f, 0.375f, 0.625f, 0.875f, 1.0f}) {
        std::vector<Vec2> t;
        UiGeometry::Fill(Image::Type::Filled, Method::Radial360, 3, true, amount, t);
        EXPECT_NEAR(UiGeometry::Area(t), amount, 1e-5f) << amount;
        ExpectWithin(t, {0, 0}, {1, 1});
    }
    // From the bottom, clockwise, 0.1 of a turn: 36 degrees, ending on the bottom edge at
    // x = 0.5 - 0.5 tan 36.
    std::vector<Vec2> t;
    UiGeometry::Fill(Image::Type::Filled, Method::Radial360, 0, true, 0.1f, t);
    ASSERT_EQ(t.size(), 3u);
    bool found = false;
    for (Vec2 p : t)
        found |=
            std::abs(p.x - (0.5f - 0.5f * std::tan(0.2f * 3.14159265f))) < 1e-5f && p.y == 0.0f;
    EXPECT_TRUE(found);
}

TEST(UiGeometryTest, SimpleImagesAreWholeAndEmptyFillsAreNothing) {
    std::vector<Vec2> t;
    UiGeometry::Fill(Image::Type::Simple, Method::Radial360, 0, true, 0.0f, t);
    EXPECT_NEAR(UiGeometry::Area(t), 1.0f, 1e-6f);
    t.clear();
    UiGeometry::Fill(Image::Type::Filled, Method::Horizontal, 0, true, 0.0f, t);
    EXPECT_TRUE(t.empty());
    UiGeometry::Fill(Image::Type::Filled, Method::Vertical, 7, true, 2.0f, t);  // clamped to whole
    EXPECT_NEAR(UiGeometry::Area(t), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace aloft
