#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace aloft {

// A text label laid out inside its node's rectangle. The renderer draws `text` in `font`
// (a font name; "DejaVuSans" unless set) at `fontSize` pixels before the canvas scale,
// placed by `alignment` within the rectangle and tinted by `color`. Lines break at '\n' only.
class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    static constexpr const char* kDefaultFont = "DejaVuSans";

    std::string text;
    std::string font = kDefaultFont;
    int fontSize = 14;  // pixels of the canvas (before its scaleFactor)
    Alignment alignment = Alignment::UpperLeft;

    // 0 left, 1 centre, 2 right; 0 top, 1 middle, 2 bottom.
    int horizontalAlignment() const { return static_cast<int>(alignment) % 3; }
    int verticalAlignment() const { return static_cast<int>(alignment) / 3; }

    static void Reflect(Reflection<Text>& r);
};

}  // namespace aloft
