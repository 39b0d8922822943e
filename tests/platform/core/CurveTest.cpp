#include "platform/core/Curve.h"

#include <cmath>

#include <gtest/gtest.h>

namespace aloft {
namespace {

TEST(CurveTest, KeysStaySortedAndEqualTimesGoAfter) {
    Curve c;
    EXPECT_EQ(0, c.AddKey(1, 10));
    EXPECT_EQ(0, c.AddKey(0, 0));
    EXPECT_EQ(2, c.AddKey(1, 11));  // same time as an existing key: after it
    EXPECT_EQ(1, c.AddKey(0.5f, 5));
    ASSERT_EQ(4, c.length());
    EXPECT_EQ(0, c[0].value);
    EXPECT_EQ(5, c[1].value);
    EXPECT_EQ(10, c[2].value);
    EXPECT_EQ(11, c[3].value);

    Curve sorted({{2, 20}, {1, 10}, {2, 21}, {0, 0}});
    EXPECT_EQ(sorted.keys(), (std::vector<CurveKey>{{0, 0}, {1, 10}, {2, 20}, {2, 21}}));
}

TEST(CurveTest, EmptySingleAndOutsideTheKeys) {
    EXPECT_EQ(0, Curve().Evaluate(0.3f));
    Curve single({{2, 7, 5, 5}});
    EXPECT_EQ(7, single.Evaluate(-100));
    EXPECT_EQ(7, single.Evaluate(2));
    EXPECT_EQ(7, single.Evaluate(100));

    Curve linear({{0, 0, 1, 1}, {1, 1, 1, 1}});
    EXPECT_EQ(0, linear.Evaluate(-5));  // held, not extrapolated along the tangent
    EXPECT_EQ(1, linear.Evaluate(5));
}

TEST(CurveTest, HermiteReferenceValues) {
    Curve drag({{-1, 1}, {0, 0}, {1, 1}});  // flat tangents: 3u^2 - 2u^3 for u = |t|
    Curve linear({{0, 0, 1, 1}, {1, 1, 1, 1}});
    Curve cube({{0, 0, 0, 0}, {1, 1, 3, 0}});  // exactly t^3 on 0..1
    // Tangents are per unit time: over a 2 s span a slope of 0.5 is still a straight line.
    Curve wide({{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}});
    struct Case {
        const Curve* curve;
        float time, value;
    } cases[] = {
        {&drag, 0.5f, 0.5f},
        {&drag, 0.25f, 0.15625f},
        {&drag, -0.25f, 0.15625f},
        {&drag, -0.75f, 0.84375f},
        {&drag, 0, 0},
        {&linear, 0.3f, 0.3f},
        {&linear, 0.9f, 0.9f},
        {&cube, 0.5f, 0.125f},
        {&cube, 0.8f, 0.512f},
        {&wide, 0.5f, 0.25f},
        {&wide, 1.5f, 0.75f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.value, c.curve->Evaluate(c.time), 1e-6f) << c.time;
}

TEST(CurveTest, AerofoilLiftCurve) {
    const float ts = 0.14634f;
    const float h = 0.85f + 0.3f * ts;
    Curve lift({{-1, 0, 1, -1},
                {-1.5f * ts, -h, 1, 0},
                {-ts, -1, 0, 0},
                {ts, 1, 0, 0},
                {1.5f * ts, h, 0, 1},
                {1, 0, -1, 1}});
    for (const CurveKey& k : lift.keys()) EXPECT_EQ(k.value, lift.Evaluate(k.time)) << k.time;
    EXPECT_EQ(0, lift.Evaluate(0));
    // Smooth between keys: rises monotonically from the negative to the positive stall.
    for (float t = -ts; t + 0.01f < ts; t += 0.01f)
        EXPECT_LT(lift.Evaluate(t), lift.Evaluate(t + 0.01f));
}

TEST(CurveTest, EqualTimesStepWithoutDividingByZero) {
    // The same step in a short curve and in one long enough to be bisected.
    std::vector<CurveKey> keys{{0, 0}, {1, 1}, {1, 5}, {2, 5}};
    Curve shortStep(keys);
    for (int i = 3; i < 12; ++i) keys.push_back({float(i), 5});
    Curve longStep(keys);
    for (const Curve* step : {&shortStep, &longStep}) {
        EXPECT_EQ(5, step->Evaluate(1));  // at the shared time the later key holds
        EXPECT_NEAR(1, step->Evaluate(0.9999f), 1e-5f);
        EXPECT_EQ(5, step->Evaluate(1.5f));
    }

    Curve startStep({{0, 1}, {0, 2}, {1, 3}});
    EXPECT_EQ(1, startStep.Evaluate(-0.5f));
    EXPECT_EQ(2, startStep.Evaluate(0));

    Curve allSame({{3, 1}, {3, 2}, {3, 4}});
    EXPECT_EQ(1, allSame.Evaluate(2));
    EXPECT_EQ(4, allSame.Evaluate(3));
}

// Long curves are searched differently from short ones; each segment must still use its own
// two keys.
TEST(CurveTest, LongCurveMatchesItsSegments) {
    std::vector<CurveKey> keys;
    for (int i = 0; i < 20; ++i) {
        float t = 0.37f * i * i;  // uneven spacing
        keys.push_back({t, std::sin(t), std::cos(t), 0.5f * std::cos(t)});
    }
    Curve curve(keys);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        Curve segment({keys[i], keys[i + 1]});
        for (float u : {0.0f, 0.3f, 0.7f}) {
            float t = keys[i].time + u * (keys[i + 1].time - keys[i].time);
            EXPECT_EQ(segment.Evaluate(t), curve.Evaluate(t)) << t;
        }
    }
}

}  // namespace
}  // namespace aloft
