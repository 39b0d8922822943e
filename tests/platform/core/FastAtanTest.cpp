/*
 * Compares FastAtan2 with the standard library, first by its worst error around the circle at
 * several radii, then at axes, infinities, zero and NaN.
 */
#include "platform/core/FastAtan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace aloft {
namespace {

TEST(FastAtan2, StaysWithinAFloatStepOfTheTrueAngleAllRoundTheCircle) {
    double worst = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double a = -std::numbers::pi + 2.0 * std::numbers::pi * i / 100000.0;
        for (float r : {1e-6f, 0.3f, 1.0f, 7.5f, 1e6f}) {
            const float y = r * static_cast<float>(std::sin(a));
            const float x = r * static_cast<float>(std::cos(a));
            // The reference uses the rounded float inputs rather than the angle a, so that
            // rounding of x and y is not counted as error.
            const double truth = std::atan2(static_cast<double>(y), static_cast<double>(x));
            worst = std::max(worst, std::fabs(FastAtan2(y, x) - truth));
        }
    }
    EXPECT_LT(worst, 4e-7);  // radians: a few float steps at pi, far below what a curve feels
}

TEST(FastAtan2, EdgesMatchTheLibrary) {
    const float inf = INFINITY;
    const struct {
        float y, x;
    } cases[] = {{0, 1},   {0, -1},  {1, 0},    {-1, 0},   {2, 2},
                 {-2, -2}, {inf, 1}, {1, -inf}, {inf, inf}};
    for (const auto& c : cases)
        EXPECT_NEAR(FastAtan2(c.y, c.x), std::atan2(c.y, c.x), 1e-6f) << c.y << ", " << c.x;
    // With both inputs zero a plain ratio would be 0 / 0, so this case must give 0 rather than
    // NaN.
    EXPECT_EQ(FastAtan2(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isnan(FastAtan2(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(FastAtan2(1.0f, NAN)));
}

}  // namespace
}  // namespace aloft
