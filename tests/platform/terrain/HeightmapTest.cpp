/*
 * Checks that a heightmap loader turns greyscale PNGs into rows of floats from 0 to 1, and that it
 * refuses other input with a telling message. Good images come from fixture files, while damaged
 * ones are assembled byte by byte and written to the temp directory. Failures are matched by a
 * fragment of the reason text, so rewording a message can break these tests.
 */
#include "platform/terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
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
    // Rows are flipped on loading: values[0] comes from the bottom image row and is 12/15 = 0.8,
    // while z = 3 holds the top row, 0 to 3/15.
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
    // Eight-bit samples are divided by 255, so 128 becomes about 0.502 and 255 exactly 1.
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
        // A refused file must leave the map without samples.
        EXPECT_TRUE(map.values.empty()) << c.file;
    }
}

// A PNG signature and an IHDR chunk with the given fields; nothing after it.
std::string PngHeader(uint32_t w, uint32_t h, int depth, int colour) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The length is explicit because the text starts with NULs. 0x0d is the size of the IHDR data:
    // 4 + 4 + 1 + 1 + 3 = 13 bytes.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // PNG integers are big-endian: 65535 goes out as 00 00 ff ff.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += static_cast<char>(depth);
    s += static_cast<char>(colour);
    s += std::string(7, '\0');  // compression, filter, interlace, CRC (unchecked)
    return s;
}

TEST(HeightmapTest, BrokenPngsSayWhatIsWrong) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // The full header is 33 bytes; cutting at 20 ends it right after the width.
    const Case cases[] = {
        {"truncated", PngHeader(4, 4, 16, 0).substr(0, 20), "truncated PNG"},
        {"zero", PngHeader(0, 0, 16, 0), "got 0 x 0"},
        {"huge", PngHeader(65535, 65535, 16, 0), "got 65535 x 65535"},
        {"depth7", PngHeader(4, 4, 7, 0), "bit depth 7"},
        {"nodata", PngHeader(4, 4, 16, 0), "corrupt or truncated PNG data"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/aloft-heightmap-" + c.name + ".png";
        std::ofstream(path, std::ios::binary) << c.bytes;
        Heightmap map;
        std::string why;
        EXPECT_FALSE(Heightmap::LoadPng(path, map, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        std::remove(path.c_str());
    }
    std::string why;
    // A directory can sometimes be opened like a file, so it needs its own message.
    Heightmap map;
    EXPECT_FALSE(Heightmap::LoadPng(dir, map, why));
    EXPECT_NE(why.find("is a directory"), std::string::npos) << why;
}

}  // namespace
}  // namespace aloft
