#pragma once

#include <string>
#include <vector>

namespace aloft {

// A height field read from a greyscale PNG. Seen from above with x to the right, the image is
// a map: its left column is the edge of least x and its top row the edge of greatest z.
class Heightmap {
public:
    static constexpr int kMaxSide = 4097;

    int width = 0;              // samples along x
    int depth = 0;              // samples along z
    std::vector<float> values;  // 0..1 (full white is 1), row-major [z * width + x]
    bool eightBit = false;      // only 256 levels: terraces on gentle slopes

    // Reads a 16-bit (or 8-bit) single-channel PNG of 2 to 4097 samples a side. On failure
    // returns false and says why in `error` (without the path, which the caller names).
    static bool LoadPng(const std::string& path, Heightmap& out, std::string& error);
};

}  // namespace aloft
