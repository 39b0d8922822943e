#include "platform/core/Random.h"

#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace aloft {
namespace {

// Pinned xoshiro256** output for splitmix64-seeded states: any change to the generator or
// its seeding (which would change every headless run) fails here.
TEST(RandomTest, SequenceIsPinned) {
    Random one(1);
    EXPECT_EQ(0xb3f2af6d0fc710c5ULL, one.NextU64());
    EXPECT_EQ(0x853b559647364ceaULL, one.NextU64());
    EXPECT_EQ(0x92f89756082a4514ULL, one.NextU64());

    Random r(42);
    EXPECT_EQ(0.0838629678f, r.Value());
    EXPECT_EQ(0.378980249f, r.Value());
    r.Seed(42);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(r.Range(0, 10));
    EXPECT_EQ((std::vector<int>{0, 3, 6, 9, 9, 7, 7, 8}), ints);
}

TEST(RandomTest, SameSeedRepeatsDifferentSeedsDiffer) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t va = a.NextU64();
        EXPECT_EQ(va, b.NextU64());
        differs |= va != c.NextU64();
    }
    EXPECT_TRUE(differs);
    Random zero(0);  // seed 0 must not give a stuck all-zero state
    EXPECT_NE(zero.NextU64(), zero.NextU64());
}

TEST(RandomTest, IntRangeExcludesHiAndReachesEveryValue) {
    Random r(3);
    int counts[4] = {};
    for (int i = 0; i < 40000; ++i) {
        int v = r.Range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 2);
        ++counts[v + 2];
    }
    for (int n : counts) EXPECT_NEAR(10000, n, 600);  // about 6 sigma
    EXPECT_EQ(5, r.Range(5, 5));
    EXPECT_EQ(5, r.Range(5, 3));
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, FloatRangeIncludesBothBounds) {
    // Seeds found by search whose first draw has its top 24 bits all zero / all one.
    Random atLo(15115159), atHi(8280086);
    EXPECT_EQ(0.1f, atLo.Range(0.1f, 0.7f));
    EXPECT_EQ(0.7f, atHi.Range(0.1f, 0.7f));
    atLo.Seed(15115159);
    atHi.Seed(8280086);
    EXPECT_EQ(0.0f, atLo.Value());
    EXPECT_EQ(1.0f, atHi.Value());

    Random r(5);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = r.Range(0.1f, 0.7f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.7f);
        sum += v;
    }
    EXPECT_NEAR(0.4, sum / 100000, 0.005);
    // Swapped bounds are put in order.
    float s = r.Range(2.0f, 1.0f);
    EXPECT_GE(s, 1.0f);
    EXPECT_LE(s, 2.0f);
    // A span of two float steps: both ends must come up.
    float lo = 1.0f, hi = std::nextafter(std::nextafter(lo, 2.0f), 2.0f);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 200; ++i) {
        float v = r.Range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        sawLo |= v == lo;
        sawHi |= v == hi;
    }
    EXPECT_TRUE(sawLo && sawHi);
    EXPECT_EQ(3.0f, r.Range(3.0f, 3.0f));
}

}  // namespace
}  // namespace aloft
