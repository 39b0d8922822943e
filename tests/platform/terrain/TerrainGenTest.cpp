/*
 * Checks a seeded terrain generator on a small grid: repeatable output, heights that span exactly
 * 0 to 1, and a flat site that leaves distant ground alone. Heights are stored row by row along x,
 * so sample (i, j) is at j * 65 + i.
 */
#include "platform/terrain/TerrainGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace aloft {
namespace {

// 65 by 33 samples make 64 by 32 steps, so the spacing is 15.625 along both axes.
TerrainGen::Settings Small(int seed) {
    TerrainGen::Settings s;
    s.samplesX = 65;
    s.samplesZ = 33;
    s.extent = {1000.0f, 500.0f};
    s.seed = seed;
    return s;
}

TEST(TerrainGenTest, SameSeedSameFieldOtherSeedOtherField) {
    const std::vector<float> a = TerrainGen::Generate(Small(1));
    EXPECT_EQ(a, TerrainGen::Generate(Small(1)));
    ASSERT_EQ(a.size(), 65u * 33u);
    for (int seed : {2, 257, -1}) {  // 257 shares the low byte of 1
        const std::vector<float> b = TerrainGen::Generate(Small(seed));
        size_t differing = 0;
        // The comparison adds 1 for each sample that differs noticeably; more than half must.
        for (size_t k = 0; k < a.size(); ++k) differing += std::fabs(a[k] - b[k]) > 0.01f;
        EXPECT_GT(differing, a.size() / 2) << "seed " << seed;
    }
}

TEST(TerrainGenTest, FillsTheWholeRangeWithoutASite) {
    for (float ridges : {0.0f, 0.55f, 1.0f}) {
        TerrainGen::Settings s = Small(3);
        s.ridgeAmount = ridges;
        const std::vector<float> h = TerrainGen::Generate(s);
        auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        EXPECT_EQ(*lo, 0.0f) << ridges;
        EXPECT_EQ(*hi, 1.0f) << ridges;
    }
}

TEST(TerrainGenTest, FlatSiteIsLevelInsideAndUntouchedBeyondTheBlend) {
    TerrainGen::Settings s = Small(4);
    // Generated before the site is set, as the reference for untouched ground.
    const std::vector<float> hills = TerrainGen::Generate(s);
    s.flatRadius = 100.0f;
    s.flatBlend = 50.0f;
    s.flatCenter = {300.0f, 250.0f};
    const std::vector<float> h = TerrainGen::Generate(s);
    const float dx = 1000.0f / 64.0f, dz = 500.0f / 32.0f;
    // 300 / 15.625 = 19.2 rounds to column 19, and 250 / 15.625 is exactly row 16.
    const float level = h[static_cast<size_t>(16) * 65 + 19];  // nearest sample to the centre
    for (int j = 0; j < 33; ++j) {
        for (int i = 0; i < 65; ++i) {
            const float d = std::hypot(static_cast<float>(i) * dx - 300.0f,
                                       static_cast<float>(j) * dz - 250.0f);
            const size_t k = static_cast<size_t>(j) * 65 + i;
            // Samples between 100 and 150 lie in the blend and are not checked.
            if (d <= 100.0f) {
                EXPECT_EQ(h[k], level) << i << "," << j;
            }
            if (d >= 150.0f) {
                EXPECT_EQ(h[k], hills[k]) << i << "," << j;
            }
        }
    }
    // The site takes the height the hills already had at that sample.
    EXPECT_EQ(level, hills[static_cast<size_t>(16) * 65 + 19]);
}

}  // namespace
}  // namespace aloft
