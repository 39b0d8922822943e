#include "views/LowPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace aloft {
namespace {

TEST(LowPassFilterTest, CoefficientIsClampedAndSetsTheWeights) {
    struct Case {
        float coeff;
        float init;
        float input;
        float first;   // Filter(input) once
        float second;  // and again
    };
    const Case cases[] = {
        {1.5f, 3.0f, 7.0f, 3.0f, 3.0f},   // clamped to 1: the value holds for ever
        {-0.2f, 0.0f, 7.0f, 7.0f, 7.0f},  // clamped to 0: the input passes through
        {0.8f, 0.0f, 1.0f, 0.2f, 0.36f},
        {NAN, 5.0f, 2.0f, 2.0f, 2.0f},  // a broken coefficient passes the input, never NaN
    };
    for (const Case& c : cases) {
        LowPassFilter f;
        f.Initialize(c.coeff, c.init);
        EXPECT_FLOAT_EQ(c.first, f.Filter(c.input)) << c.coeff;
        EXPECT_FLOAT_EQ(c.second, f.Filter(c.input)) << c.coeff;
    }
}

TEST(LowPassFilterTest, StepResponseAndDefaults) {
    LowPassFilter f;
    f.Initialize(0.8f);
    EXPECT_FLOAT_EQ(0.2f, f.Filter(1.0f));
    EXPECT_FLOAT_EQ(0.36f, f.Filter(1.0f));
    EXPECT_FLOAT_EQ(0.488f, f.Filter(1.0f));

    LowPassFilter fresh;  // never initialised: 0.95 / 0.05 from 0
    EXPECT_FLOAT_EQ(0.05f, fresh.Filter(1.0f));
    fresh.Initialize(0.5f, 10.0f);  // a restart drops the history
    EXPECT_FLOAT_EQ(5.0f, fresh.Filter(0.0f));
}

TEST(LowPassFilterTest, VectorComponentsAreIndependentAndNotRenormalised) {
    LowPassFilterVct3 f;
    f.Initialize(0.8f, {0.0f, 0.0f, 1.0f});
    Vec3 v = f.Filter({1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(0.2f, v.x);
    EXPECT_FLOAT_EQ(0.0f, v.y);
    EXPECT_FLOAT_EQ(0.8f, v.z);
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.9f);

    LowPassFilterVct3 fresh;
    EXPECT_FLOAT_EQ(0.05f, fresh.Filter({1.0f, 2.0f, 3.0f}).x);
}

}  // namespace
}  // namespace aloft
