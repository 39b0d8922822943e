/*
 * Reads a greyscale PNG into a grid of floats from 0 to 1. Loading is a chain of checks, each of
 * which sets `error` and returns false: the file read, the PNG signature, the header fields, stb's
 * own reading of the header, then the full decode. The header is judged by hand first, so a bad
 * size or colour type gets a precise message before any pixels are decoded. `out` is written only
 * after the decode has succeeded, so a rejected file leaves it as it was.
 */
#include "platform/terrain/Heightmap.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/FileRead.h"
#include "platform/core/LoadError.h"

namespace aloft {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores integers with the high byte first: 00 00 10 01 reads as 4097. Each byte is widened
// before its shift, so a first byte of 0x80 or more cannot run into the sign bit of an int.
uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// stb's own messages ("unknown image type", or none) do not say what is wrong; the header does.
std::string CheckHeader(const std::vector<unsigned char>& bytes, int maxSide) {
    // Signature, then the IHDR chunk: length 13, type, width, height, bit depth, colour type.
    if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return "truncated PNG (no complete header)";
    // The signature takes 8 bytes, the chunk length 4 and the type 4, so the width starts at byte
    // 16, the height at 20, and depth and colour type follow at 24 and 25.
    const uint32_t w = Be32(bytes.data() + 16), h = Be32(bytes.data() + 20);
    const int depth = bytes[24], colour = bytes[25];
    // Compared as unsigned, so a width of 2^31 or more is too large here instead of turning
    // negative.
    if (w < 2 || h < 2 || w > static_cast<uint32_t>(maxSide) || h > static_cast<uint32_t>(maxSide))
        return "expected 2 to " + std::to_string(maxSide) + " samples a side, got " +
               std::to_string(w) + " x " + std::to_string(h);
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return "bit depth " + std::to_string(depth) + " is not one a PNG can have (1, 2, 4, 8, 16)";
    if (colour != 0) {
        const int channels = colour == 4 ? 2 : colour == 6 ? 4 : 3;  // 2 rgb, 3 palette
        return "expected a greyscale PNG with one channel, got " + std::to_string(channels) +
               " channels";
    }
    return "";
}

std::string StbReason() {
    const char* why = stbi_failure_reason();
    return why && *why ? std::string("corrupt or truncated PNG data (") + why + ")"
                       : std::string("corrupt or truncated PNG data");
}

}  // namespace

bool Heightmap::LoadPng(const std::string& path, Heightmap& out, std::string& error) {
    std::vector<unsigned char> bytes;
    try {
        const std::string text = ReadRegularFile(path, kMaxJsonFileBytes);
        bytes.assign(text.begin(), text.end());
    } catch (const LoadError& e) {
        error = e.message();
        return false;
    }
    // stb reads many formats; only PNG carries 16 bits of height portably, so ask for it.
    if (bytes.size() < kPngSignature.size() ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        error = "not a PNG file";
        return false;
    }
    if (error = CheckHeader(bytes, kMaxSide); !error.empty()) return false;
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        error = StbReason();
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
    // Asked of the file itself, because the load below returns 16-bit samples whatever the file
    // holds.
    const bool sixteen = stbi_is_16_bit_from_memory(bytes.data(), length) != 0;
    int channelsInFile = 0;
    // 8-bit images come back scaled to 16 bits (v * 257), so one path serves both.
    std::unique_ptr<stbi_us, void (*)(void*)> pixels(
        stbi_load_16_from_memory(bytes.data(), length, &w, &h, &channelsInFile, 1),
        stbi_image_free);
    if (!pixels) {
        error = StbReason();
        return false;
    }
    out.width = w;
    out.depth = h;
    out.eightBit = !sixteen;
    out.values.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        // With h = 3, image row 0 is stored at z = 2 and row 2 at z = 0.
        const int z = h - 1 - row;  // the top row is the far edge
        for (int x = 0; x < w; ++x)
            out.values[static_cast<size_t>(z) * w + x] =
                static_cast<float>(pixels.get()[static_cast<size_t>(row) * w + x]) / 65535.0f;
    }
    return true;
}

}  // namespace aloft
