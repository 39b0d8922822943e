#pragma once

#include <vector>

#include "platform/core/Color.h"

namespace aloft {

// Colour gradient over 0..1 with separate colour and alpha keys, blended linearly.
// With no keys the ramp is opaque white; outside the keys it holds the end keys.
class ColorRamp {
public:
    struct ColorKey {
        float time = 0.0f;
        Color color;  // alpha ignored; the alpha keys carry it
        bool operator==(const ColorKey&) const = default;
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
        bool operator==(const AlphaKey&) const = default;
    };

    ColorRamp() = default;
    ColorRamp(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);

    void SetKeys(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
    Color Evaluate(float time) const;

    const std::vector<ColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<AlphaKey>& alphaKeys() const { return alphaKeys_; }
    bool operator==(const ColorRamp&) const = default;

private:
    std::vector<ColorKey> colorKeys_;  // sorted by time
    std::vector<AlphaKey> alphaKeys_;  // sorted by time
};

}  // namespace aloft
