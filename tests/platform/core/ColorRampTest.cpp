/*
 * Checks that a colour ramp evaluates its colour keys and alpha keys as two separate tracks,
 * covering missing tracks, unsorted keys and times beyond the ends.
 */
#include "platform/core/ColorRamp.h"

#include <gtest/gtest.h>

namespace aloft {
namespace {

void ExpectNear(Color expected, Color actual) {
    EXPECT_NEAR(expected.r, actual.r, 1e-6f);
    EXPECT_NEAR(expected.g, actual.g, 1e-6f);
    EXPECT_NEAR(expected.b, actual.b, 1e-6f);
    EXPECT_NEAR(expected.a, actual.a, 1e-6f);
}

TEST(ColorRampTest, MissingKeysReadAsWhiteAndOpaque) {
    EXPECT_EQ(Color::White(), ColorRamp().Evaluate(0.5f));

    ColorRamp colourOnly({{0, Color(1, 0, 0, 0)}, {1, Color(0, 0, 1, 0)}}, {});
    ExpectNear({0.5f, 0, 0.5f, 1}, colourOnly.Evaluate(0.5f));  // colour keys' alpha ignored

    ColorRamp alphaOnly({}, {{0, 1}, {1, 0}});
    ExpectNear({1, 1, 1, 0.75f}, alphaOnly.Evaluate(0.25f));
}

TEST(ColorRampTest, ColourAndAlphaBlendIndependently) {
    // Given out of order on purpose: the ramp sorts them.
    ColorRamp ramp({{1, Color(0, 0, 1)}, {0, Color(1, 0, 0)}}, {{1, 0}, {0.5f, 1}, {0, 0}});
    ASSERT_EQ(0, ramp.colorKeys()[0].time);
    ASSERT_EQ(0.5f, ramp.alphaKeys()[1].time);
    ExpectNear({1, 0, 0, 0}, ramp.Evaluate(0));
    // Colour is a quarter of the way from red to blue, while alpha is halfway along its own first
    // span: 0.25 / 0.5 = 0.5.
    ExpectNear({0.75f, 0, 0.25f, 0.5f}, ramp.Evaluate(0.25f));
    ExpectNear({0.5f, 0, 0.5f, 1}, ramp.Evaluate(0.5f));
    ExpectNear({0.25f, 0, 0.75f, 0.5f}, ramp.Evaluate(0.75f));
}

TEST(ColorRampTest, HeldOutsideTheEndKeys) {
    ColorRamp ramp({{0.2f, Color(0, 1, 0)}, {0.8f, Color(1, 1, 1)}}, {{0.4f, 0.3f}});
    ExpectNear({0, 1, 0, 0.3f}, ramp.Evaluate(0));
    ExpectNear({0, 1, 0, 0.3f}, ramp.Evaluate(-3));
    ExpectNear({1, 1, 1, 0.3f}, ramp.Evaluate(1));
    // Colour blends over 0.2 to 0.8, so (0.5 - 0.2) / 0.6 is halfway, and the single alpha key
    // holds at every time.
    ExpectNear({0.5f, 1, 0.5f, 0.3f}, ramp.Evaluate(0.5f));
}

}  // namespace
}  // namespace aloft
