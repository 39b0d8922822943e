#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace aloft {

// A rectangle drawn in a colour, optionally with a sprite, whole or partly filled (bars,
// radial dials). The renderer draws the node's rectangle (RectTransform::worldCorners) tinted
// by `color`; with Type::Filled it draws only the filled share:
//   Horizontal: fillOrigin 0 fills from the left edge, 1 from the right.
//   Vertical:   fillOrigin 0 fills from the bottom edge, 1 from the top.
//   Radial360:  a pie about the centre starting at fillOrigin 0 bottom, 1 right, 2 top,
//               3 left, sweeping clockwise when fillClockwise.
// Edges and directions are the rectangle's own (they turn with its rotation).
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;        // name of an image asset; empty: a plain coloured rectangle
    Type type = Type::Simple;  // "imageType" in scene files, where "type" names the component
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // see above; out-of-range values read as 0
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN is refused (the amount stays).
    void SetFillAmount(float amount);

    static void Reflect(Reflection<Image>& r);

private:
    float fillAmount_ = 1.0f;  // share shown with Type::Filled, 0..1
};

}  // namespace aloft
