/*
 * Checks the 3D vector helpers: cross product, normalizing, angles, projection, stepping and
 * length limits. Exact comparison is used where a result must be returned untouched or fall back
 * to a fixed value, and ExpectNear where rounding is expected. Much of it covers degenerate input,
 * which has to give a defined result and not NaN.
 */
#include "platform/core/Vec3.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/Approx.h"

namespace aloft {
namespace {

using test::ExpectNear;

TEST(Vec3Test, CrossIsThePlainFormulaAndRightUpForwardCycle) {
    // By component: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5 = -3.
    EXPECT_EQ(Vec3::Cross({2, 3, 4}, {5, 6, 7}), Vec3(-3, 6, -3));
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    EXPECT_EQ(Vec3::Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
}

TEST(Vec3Test, NormalizingATinyVectorGivesZero) {
    // The cutoff lies between the two lengths tried here: 1e-5 gives zero, 2e-5 still normalizes.
    // A caller must therefore expect a zero vector back, not always a unit one.
    EXPECT_EQ(Vec3(1e-5f, 0, 0).Normalized(), Vec3::Zero());
    ExpectNear({0, 1, 0}, Vec3(0, 2e-5f, 0).Normalized());
    ExpectNear({0.6f, 0, 0.8f}, Vec3(3, 0, 4).Normalized());
}

TEST(Vec3Test, AngleInDegreesWithoutNaN) {
    struct Case {
        Vec3 from, to;
        float degrees;
    } cases[] = {
        {Vec3::Right(), Vec3::Up(), 90},
        {Vec3::Forward(), -Vec3::Forward() * 3, 180},
        {{1, 1, 1}, {3, 3, 3}, 0},  // a cosine that rounds above 1 must not give NaN
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},  // small angles survive
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},          // product of lengths below 1e-15
        {Vec3::Zero(), Vec3::Up(), 0},
    };
    for (const Case& c : cases) {
        float angle = Vec3::Angle(c.from, c.to);
        // The tolerance is absolute up to 1 degree and relative above it, so 180 may be off by
        // 0.018.
        EXPECT_NEAR(c.degrees, angle, 1e-4f * std::fmax(1.0f, c.degrees))
            << c.from.x << "," << c.from.y << "," << c.from.z;
    }
}

TEST(Vec3Test, SignedAngleTakesTheSignOfTheAxisAgainstTheCross) {
    // Left-handed: Forward turns to Right by a positive turn about Up.
    EXPECT_FLOAT_EQ(90, Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()));
    EXPECT_FLOAT_EQ(-90, Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), -Vec3::Up()));
    EXPECT_FLOAT_EQ(-90, Vec3::SignedAngle(Vec3::Right(), Vec3::Forward(), Vec3::Up()));
    // Opposite vectors have no cross product: counts as positive.
    EXPECT_FLOAT_EQ(180, Vec3::SignedAngle(Vec3::Forward(), -Vec3::Forward(), Vec3::Up()));
}

TEST(Vec3Test, ProjectAndProjectOnPlane) {
    ExpectNear({0, 3, 0}, Vec3::Project({1, 3, 5}, {0, 2, 0}));
    // Neither the length nor the sign of the normal matters, since both cancel out.
    ExpectNear({1, 0, 5}, Vec3::ProjectOnPlane({1, 3, 5}, {0, -2, 0}));
    // The dot product 3 over the squared length 2 gives a factor of 1.5.
    ExpectNear({1.5f, 1.5f, 0}, Vec3::Project({3, 0, 7}, {1, 1, 0}));
    // No normal to project on.
    EXPECT_EQ(Vec3::Project({1, 3, 5}, Vec3::Zero()), Vec3::Zero());
    // With no normal there is nothing to remove, so the vector comes back whole.
    EXPECT_EQ(Vec3::ProjectOnPlane({1, 3, 5}, Vec3::Zero()), Vec3(1, 3, 5));
}

TEST(Vec3Test, MoveTowardsStepsAtMostMaxDeltaAndLandsExactly) {
    ExpectNear({3, 0, 0}, Vec3::MoveTowards(Vec3::Zero(), {10, 0, 0}, 3));
    ExpectNear({0, 0.6f, 0.8f}, Vec3::MoveTowards(Vec3::Zero(), {0, 6, 8}, 1));
    Vec3 target{1.1f, 2.2f, 3.3f};
    EXPECT_EQ(Vec3::MoveTowards({1, 2, 3}, target, 1), target);  // bit-exact, no drift
    EXPECT_EQ(Vec3::MoveTowards(target, target, 0), target);
    EXPECT_EQ(Vec3::MoveTowards({1, 2, 3}, target, -1), Vec3(1, 2, 3));  // never away
}

TEST(Vec3Test, ClampMagnitude) {
    // Length 5 is halved to 2.5 and the direction is kept.
    ExpectNear({1.5f, 2, 0}, Vec3::ClampMagnitude({3, 4, 0}, 2.5f));
    EXPECT_EQ(Vec3::ClampMagnitude({3, 4, 0}, 5), Vec3(3, 4, 0));
    EXPECT_EQ(Vec3::ClampMagnitude({3, 4, 0}, 0), Vec3::Zero());
    EXPECT_EQ(Vec3::ClampMagnitude({3, 4, 0}, -1), Vec3::Zero());
}

}  // namespace
}  // namespace aloft
