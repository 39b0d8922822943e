#include "platform/terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <string>

namespace aloft {
namespace {

// Made by tests/fixtures/terrain/make_fixtures.py.
std::string Fixture(const std::string& name) {
    return std::string(ALOFT_SOURCE_DIR) + "/tests/fixtures/terrain/" + name;
}

TEST(HeightmapTest, SixteenBitGreyReadsAsAMapWithTheTopRowFarthest) {
    Heightmap map;
    std::string why;
    ASSERT_TRUE(Heightmap::LoadPng(Fixture("ramp4x4.png"), map, why)) << why;
    EXPECT_EQ(map.width, 4);
    EXPECT_EQ(map.depth, 4);
    EXPECT_FALSE(map.eightBit);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)  // image row 3 - z, column x holds (4 * row + x) / 15
            EXPECT_FLOAT_EQ(map.values[static_cast<size_t>(z) * 4 + x],
                            static_cast<float>(4 * (3 - z) + x) / 15.0f);
}

TEST(HeightmapTest, EightBitGreyLoadsAndSaysSo) {
    Heightmap map;
    std::string why;
    ASSERT_TRUE(Heightmap::LoadPng(Fixture("grey8.png"), map, why)) << why;
    EXPECT_TRUE(map.eightBit);
    EXPECT_EQ(map.values, (std::vector<float>{128.0f / 255.0f, 64.0f / 255.0f, 0.0f, 1.0f}));
}

TEST(HeightmapTest, RefusesWhatIsNotASingleChannelPng) {
    struct Case {
        const char* file;
        const char* why;
    };
    for (const Case& c : {Case{"missing.png", "cannot open"}, Case{"not_png.png", "not a PNG"},
                          Case{"rgb16.png", "greyscale PNG with one channel, got 3 channels"}}) {
        Heightmap map;
        std::string why;
        EXPECT_FALSE(Heightmap::LoadPng(Fixture(c.file), map, why)) << c.file;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.file << ": " << why;
        EXPECT_TRUE(map.values.empty()) << c.file;
    }
}

}  // namespace
}  // namespace aloft
