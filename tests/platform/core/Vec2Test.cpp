/*
 * Checks the 2D vector helpers that measure angles in degrees, step towards a point and limit a
 * length. The cases concentrate on the edges: zero vectors, opposite directions and negative
 * limits.
 */
#include "platform/core/Vec2.h"

#include <gtest/gtest.h>

namespace aloft {
namespace {

TEST(Vec2Test, AngleAndSignedAngle) {
    struct Case {
        Vec2 from, to;
        float angle, signedAngle;
    } cases[] = {
        {{1, 0}, {0, 1}, 90, 90},  // counter-clockwise is positive
        {{0, 1}, {1, 0}, 90, -90},
        {{1, 0}, {-1, 0}, 180, 180},  // zero cross product counts as
                                      // positive
        {{1, 1}, {2, 2}, 0, 0},
        {{1, 0}, {1, -1}, 45, -45},
        {{0, 0}, {1, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.angle, Vec2::Angle(c.from, c.to), 1e-4f);
        EXPECT_NEAR(c.signedAngle, Vec2::SignedAngle(c.from, c.to), 1e-4f);
    }
    // A ten-thousandth of a radian. Its cosine rounds to 1 in a float, so an angle from the cosine
    // alone would be lost.
    EXPECT_NEAR(0.0057295779f, Vec2::Angle({1, 0}, {1, 1e-4f}), 1e-8f);
}

TEST(Vec2Test, MoveTowardsAndClampMagnitude) {
    Vec2 target{0.3f, 0.4f};
    EXPECT_EQ(Vec2::MoveTowards({0, 0}, target, 0.5f), target);
    Vec2 step = Vec2::MoveTowards({0, 0}, {30, 40}, 5);
    EXPECT_NEAR(3, step.x, 1e-5f);
    EXPECT_NEAR(4, step.y, 1e-5f);
    // A negative step stays put instead of backing away.
    EXPECT_EQ(Vec2::MoveTowards({1, 1}, target, -1), Vec2(1, 1));

    Vec2 clamped = Vec2::ClampMagnitude({30, 40}, 5);
    EXPECT_NEAR(3, clamped.x, 1e-5f);
    EXPECT_NEAR(4, clamped.y, 1e-5f);
    EXPECT_EQ(Vec2::ClampMagnitude({3, 4}, 6), Vec2(3, 4));
    // A negative limit counts as 0.
    EXPECT_EQ(Vec2::ClampMagnitude({3, 4}, -1), Vec2(0, 0));
}

}  // namespace
}  // namespace aloft
