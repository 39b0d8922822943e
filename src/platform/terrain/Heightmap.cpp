#include "platform/terrain/Heightmap.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

namespace aloft {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool Heightmap::LoadPng(const std::string& path, Heightmap& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // stb reads many formats; only PNG carries 16 bits of height portably, so ask for it.
    if (bytes.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        error = "not a PNG file";
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        error = std::string("unreadable PNG (") + stbi_failure_reason() + ")";
        return false;
    }
    if (channels != 1) {
        error = "expected a greyscale PNG with one channel, got " + std::to_string(channels) +
                " channels";
        return false;
    }
    if (w < 2 || h < 2 || w > kMaxSide || h > kMaxSide) {
        error = "expected 2 to " + std::to_string(kMaxSide) + " samples a side, got " +
                std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    const bool sixteen = stbi_is_16_bit_from_memory(bytes.data(), length) != 0;
    int channelsInFile = 0;
    // 8-bit images come back scaled to 16 bits (v * 257), so one path serves both.
    std::unique_ptr<stbi_us, void (*)(void*)> pixels(
        stbi_load_16_from_memory(bytes.data(), length, &w, &h, &channelsInFile, 1),
        stbi_image_free);
    if (!pixels) {
        error = std::string("unreadable PNG (") + stbi_failure_reason() + ")";
        return false;
    }
    out.width = w;
    out.depth = h;
    out.eightBit = !sixteen;
    out.values.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        const int z = h - 1 - row;  // the top row is the far edge
        for (int x = 0; x < w; ++x)
            out.values[static_cast<size_t>(z) * w + x] =
                static_cast<float>(pixels.get()[static_cast<size_t>(row) * w + x]) / 65535.0f;
    }
    return true;
}

}  // namespace aloft
