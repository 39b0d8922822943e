/*
 * Pins down the rotation conventions that other code relies on: left-handed turns in degrees,
 * products applied right to left, and Euler angles stored as pitch, heading and roll in x, y and
 * z. Most tests rotate known vectors or measure the angle between two rotations instead of
 * comparing components, because q and -q are the same rotation. Exact comparison is kept for
 * fallback results such as Identity. Later tests build on AngleAxis and Euler, so when many fail
 * at once, start with the first ones.
 */
#include "platform/core/Quat.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/Approx.h"

namespace aloft {
namespace {

using test::ExpectNear;

// Difference of two angles in degrees, the short way round the circle.
float CircleDiff(float a, float b) {
    // For 359 and 1 the plain difference is 358, and the smaller of 358 and 2 is the answer.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::fmin(d, 360.0f - d);
}

bool IsFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TEST(QuatTest, RotationsFollowTheLeftHandRule) {
    struct Case {
        Vec3 axis, from, to;
    } cases[] = {
        {Vec3::Up(), Vec3::Forward(), Vec3::Right()},
        {Vec3::Right(), Vec3::Forward(), -Vec3::Up()},  // +pitch is nose down
        {Vec3::Forward(), Vec3::Right(), Vec3::Up()},
        {Vec3::Up(), Vec3::Right(), -Vec3::Forward()},
    };
    for (const Case& c : cases) ExpectNear(c.to, Quat::AngleAxis(90, c.axis) * c.from);
    ExpectNear(Vec3::Right(), Quat::AngleAxis(90, {0, 5, 0}) * Vec3::Forward());  // any length
    // A zero axis gives no direction to turn about, so the result is no turn at all instead of
    // NaN.
    EXPECT_EQ(Quat::AngleAxis(90, Vec3::Zero()), Quat::Identity());
}

TEST(QuatTest, ProductComposesRightToLeft) {
    Quat a = Quat::AngleAxis(37, {1, 2, -1});
    Quat b = Quat::AngleAxis(-110, {0.3f, -1, 2});
    Vec3 v{0.5f, -2, 3};
    ExpectNear(a * (b * v), (a * b) * v);
    // Up then Right differs from Right then Up, so the order is really checked.
    Quat upThenRight = Quat::AngleAxis(90, Vec3::Right()) * Quat::AngleAxis(90, Vec3::Up());
    // Turning about Up takes Right to -Forward, and turning about Right then takes that to Up. In
    // the other order Right would end at -Forward.
    ExpectNear(Vec3::Up(), upThenRight * Vec3::Right());
}

TEST(QuatTest, EulerIsRollThenPitchThenHeading) {
    const Vec3 angles[] = {{10, 20, 30}, {-45, 170, 80}, {89, -30, 250}, {0, 0, 0}};
    for (Vec3 e : angles) {
        // The rightmost factor acts first: roll about Forward, then pitch about Right, then
        // heading about Up, all about the fixed axes.
        Quat expected = Quat::AngleAxis(e.y, Vec3::Up()) * Quat::AngleAxis(e.x, Vec3::Right()) *
                        Quat::AngleAxis(e.z, Vec3::Forward());
        EXPECT_LT(Quat::Angle(expected, Quat::Euler(e)), 1e-3f);
    }
    // Roll 90 takes Up to Left; heading 90 then turns Left to Forward.
    ExpectNear(Vec3::Forward(), Quat::Euler(0, 90, 90) * Vec3::Up());
    // Pitch 90 takes Forward straight down, and the heading turn about the vertical then leaves it
    // there.
    ExpectNear(-Vec3::Up(), Quat::Euler(90, 90, 0) * Vec3::Forward());
}

TEST(QuatTest, HeadingIsYawFromForwardTowardsRight) {
    for (float h : {0.0f, 30.0f, 90.0f, 200.0f, 359.0f}) {
        Quat q = Quat::Euler(0, h, 0);
        float rad = h * 3.14159265f / 180;
        ExpectNear({std::sin(rad), 0, std::cos(rad)}, q * Vec3::Forward());
        // Compared on the circle because heading 0 may read back as a value just under 360.
        EXPECT_NEAR(0, CircleDiff(h, q.EulerAngles().y), 1e-3f);
    }
}

TEST(QuatTest, EulerAnglesReadBackIn0To360) {
    EXPECT_NEAR(350, Quat::Euler(-10, 0, 0).EulerAngles().x, 1e-3f);
    EXPECT_NEAR(270, Quat::Euler(0, -90, 0).EulerAngles().y, 1e-3f);
    EXPECT_NEAR(330, Quat::Euler(0, 0, -30).EulerAngles().z, 1e-3f);
    Vec3 zero = Quat::Identity().EulerAngles();
    EXPECT_EQ(zero, Vec3::Zero());
    // Whole turns are dropped: 400 reads back as 40 and -720 as 0.
    Vec3 e = Quat::Euler(30, 400, -720).EulerAngles();
    ExpectNear({30, 40, 0}, e, 1e-3f);
}

TEST(QuatTest, EulerRoundTripsIncludingGimbalLock) {
    const Vec3 angles[] = {
        {0, 0, 0},    {10, 20, 30},    {-30, 135, -60},  {80, 350, 5},      {-80, 10, 179},
        {45, 45, 45}, {89.9f, 20, 10}, {-89.9f, 20, 10}, {90, 30, 20},      {-90, 30, 20},
        {90, 0, 0},   {270, 45, 0},    {89.999f, 5, 7},  {-89.999f, -5, 7}, {170, 20, 30},
        {0, 180, 0},  {0, 0, 180},     {180, 0, 0},      {12, -170, 359},   {60, 270, 90},
    };
    for (Vec3 e : angles) {
        Quat q = Quat::Euler(e);
        Vec3 back = q.EulerAngles();
        ASSERT_TRUE(back.IsFinite());
        for (int i = 0; i < 3; ++i) {
            // The range is half open, so 360 itself has to come back as 0.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Near gimbal lock the angles are not unique; the rotation is.
        EXPECT_LT(Quat::Angle(q, Quat::Euler(back)), 2e-3f)
            << e.x << "," << e.y << "," << e.z << " -> " << back.x << "," << back.y << ","
            << back.z;
        // Angle by angle comparison works for moderate pitch alone. Past 90 another triple
        // describes the same rotation: (170, 20, 30) equals (10, 200, 210).
        if (std::fabs(e.x) < 80) {
            Vec3 raw = e;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(0, CircleDiff(raw[i], back[i]), 1e-3f);
        }
    }
    // At the lock the roll is folded into the heading.
    Vec3 locked = Quat::Euler(90, 30, 20).EulerAngles();
    // With the nose straight down, heading and roll turn about the same vertical line in opposite
    // senses, so just their difference counts: heading 30 with roll 20 becomes heading 10 with
    // roll 0.
    EXPECT_NEAR(90, locked.x, 1e-3f);
    EXPECT_NEAR(0, CircleDiff(locked.z, 0), 1e-3f);
}

TEST(QuatTest, LookRotation) {
    struct Case {
        Vec3 forward, up;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {0, 1, 0}},   {{1, 2, 3}, {0, 1, 0}},
        {{1, -1, 0}, {1, 1, 0}},  {{0, 0, 2}, {0, 0.5f, 0}}, {{-3, 0.1f, -0.2f}, {0.2f, 1, 0.3f}},
        {{0, 0, -1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Quat q = Quat::LookRotation(c.forward, c.up);
        ExpectNear(c.forward.Normalized(), q * Vec3::Forward());
        // The up argument need not be perpendicular to forward or of unit length. Forward is met
        // exactly, and up is followed as far as the plane across forward allows.
        ExpectNear(Vec3::ProjectOnPlane(c.up, c.forward).Normalized(), q * Vec3::Up());
    }
    EXPECT_LT(Quat::Angle(Quat::Euler(0, 90, 0), Quat::LookRotation(Vec3::Right())), 1e-3f);
    // A zero forward gives no direction to look in, so the result is Identity.
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(QuatTest, LookRotationAlongUpPicksAnotherUp) {
    // Straight up or down: a pure pitch, Right stays Right.
    for (Vec3 f : {Vec3::Up(), -Vec3::Up()}) {
        Quat q = Quat::LookRotation(f * 2, Vec3::Up());
        ASSERT_TRUE(IsFinite(q));
        ExpectNear(f, q * Vec3::Forward());
        ExpectNear(Vec3::Right(), q * Vec3::Right());
    }
    // When forward and up are both Right, the up hint says nothing, and world Up takes its place.
    Quat q = Quat::LookRotation(Vec3::Right(), Vec3::Right());
    ASSERT_TRUE(IsFinite(q));
    ExpectNear(Vec3::Right(), q * Vec3::Forward());
    ExpectNear(Vec3::Up(), q * Vec3::Up());
}

// Covers ordinary pairs, a turn of about 0.04 degrees and exact opposites. Opposites have no
// unique axis, so the test checks where the vector lands and how far it turned, not which axis was
// chosen.
TEST(QuatTest, FromToRotation) {
    struct Case {
        Vec3 from, to;
    } cases[] = {
        {Vec3::Forward(), Vec3::Right()}, {{1, 2, 3}, {-2, 0.5f, 1}},
        {{1, 1, 0}, {1, 1, 0.001f}},      {Vec3::Forward(), -Vec3::Forward()},
        {Vec3::Right(), {-3, 0, 0}},      {{1, 2, 3}, {-1, -2, -3}},
    };
    for (const Case& c : cases) {
        Quat q = Quat::FromToRotation(c.from, c.to);
        ExpectNear(c.to.Normalized(), q * c.from.Normalized());
        // The shortest turn: no more than the angle between the vectors.
        EXPECT_NEAR(Vec3::Angle(c.from, c.to), Quat::Angle(Quat::Identity(), q), 1e-2f);
    }
    EXPECT_EQ(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity());
}

TEST(QuatTest, SlerpTakesTheShortPathAndClampsT) {
    Quat a = Quat::AngleAxis(10, Vec3::Up());
    Quat b = Quat::AngleAxis(100, Vec3::Up());
    // Halfway from 10 to 100 degrees is 55, and a quarter of the way is 32.5. A t outside 0 to 1
    // stops at the nearer end.
    EXPECT_LT(Quat::Angle(Quat::AngleAxis(55, Vec3::Up()), Quat::Slerp(a, b, 0.5f)), 1e-3f);
    EXPECT_LT(Quat::Angle(Quat::AngleAxis(32.5f, Vec3::Up()), Quat::Slerp(a, b, 0.25f)), 1e-3f);
    EXPECT_LT(Quat::Angle(b, Quat::Slerp(a, b, 2)), 1e-3f);
    EXPECT_LT(Quat::Angle(a, Quat::Slerp(a, b, -1)), 1e-3f);
    // -b is the same rotation; the blend must not go the long way round.
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_LT(Quat::Angle(Quat::AngleAxis(55, Vec3::Up()), Quat::Slerp(a, negB, 0.5f)), 1e-3f);
    // Nearly equal rotations: no division by a vanishing sine.
    Quat c = Quat::AngleAxis(10.0001f, Vec3::Up());
    Quat mid = Quat::Slerp(a, c, 0.5f);
    ASSERT_TRUE(IsFinite(mid));
    EXPECT_NEAR(1, Quat::Dot(mid, mid), 1e-6f);
    EXPECT_LT(Quat::Angle(a, mid), 1e-3f);
}

TEST(QuatTest, InverseAngleAndNormalized) {
    Quat q = Quat::Euler(20, -70, 130);
    Vec3 v{1, -2, 0.5f};
    ExpectNear(v, Quat::Inverse(q) * (q * v));
    // A quaternion of length 2 checks that Inverse copes with input that is not normalized.
    Quat twice{2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w};
    EXPECT_LT(Quat::Angle(Quat::Identity(), Quat::Inverse(twice) * twice), 1e-3f);

    EXPECT_NEAR(50, Quat::Angle(Quat::AngleAxis(30, Vec3::Up()), Quat::AngleAxis(-20, Vec3::Up())),
                1e-3f);
    EXPECT_NEAR(0, Quat::Angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 1e-3f);
    // The cosine of half this angle rounds to 1 in a float, so an angle taken from the dot product
    // alone would come out as 0.
    EXPECT_NEAR(0.01f, Quat::Angle(q, q * Quat::AngleAxis(0.01f, Vec3::Right())), 1e-3f);

    EXPECT_EQ(Quat(0, 0, 0, 0).Normalized(), Quat::Identity());
    Quat n = Quat(0, 3, 0, 4).Normalized();
    EXPECT_FLOAT_EQ(0.6f, n.y);
    EXPECT_FLOAT_EQ(0.8f, n.w);
}

TEST(QuatTest, ToAngleAxisGivesTheShorterTurn) {
    float degrees = 0;
    Vec3 axis;
    Quat::AngleAxis(70, {1, 2, 3}).ToAngleAxis(degrees, axis);
    EXPECT_NEAR(70, degrees, 1e-3f);
    ExpectNear(Vec3(1, 2, 3).Normalized(), axis);

    // 300 degrees about Up is the same rotation as 60 about -Up, and the shorter form is returned.
    Quat::AngleAxis(300, Vec3::Up()).ToAngleAxis(degrees, axis);
    EXPECT_NEAR(60, degrees, 1e-3f);
    ExpectNear(-Vec3::Up(), axis);

    Quat::Identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(0, degrees);
    // Identity has no axis of its own. Right is returned so that callers still get a unit vector.
    EXPECT_EQ(Vec3::Right(), axis);
}

TEST(QuatTest, SignedAngleMatchesAngleAxis) {
    Vec3 axis = Vec3(1, 2, -0.5f).Normalized();
    // The angle between from and to equals the turn only if from is perpendicular to the axis, so
    // the part along the axis is removed first.
    Vec3 from = Vec3::ProjectOnPlane({0.3f, -1, 2}, axis);
    for (float degrees : {-150.0f, -30.0f, 45.0f, 120.0f}) {
        Vec3 to = Quat::AngleAxis(degrees, axis) * from;
        EXPECT_NEAR(degrees, Vec3::SignedAngle(from, to, axis), 1e-2f);
    }
}

}  // namespace
}  // namespace aloft
