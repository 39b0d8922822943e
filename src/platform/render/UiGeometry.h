#pragma once

#include <vector>

#include "platform/core/Vec2.h"
#include "platform/ui/Image.h"

namespace aloft {

// Shapes of UI images in the rectangle's own normalised frame (0, 0 lower-left .. 1, 1
// upper-right), as triangle lists, for the renderer to map onto the rectangle's corners.
class UiGeometry {
public:
    // The filled share of an image (its whole rectangle unless Type::Filled): Horizontal and
    // Vertical give one quad, Radial360 a pie about the centre whose edge follows the
    // rectangle's border. An amount of 0 gives nothing.
    static void Fill(const Image& image, std::vector<Vec2>& triangles);
    static void Fill(Image::Type type, Image::FillMethod method, int origin, bool clockwise,
                     float amount, std::vector<Vec2>& triangles);
    // Area of a triangle list (tests, and a check that a fill covers its share).
    static float Area(const std::vector<Vec2>& triangles);
};

}  // namespace aloft
