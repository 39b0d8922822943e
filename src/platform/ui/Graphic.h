#pragma once

#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class RectTransform;

// Something the UI renderer draws over its node's rectangle: the base of Image and Text.
// It is drawn when its node is active in the hierarchy and the component is enabled (see
// visible()), in Canvas::DrawOrder; pointer hits test only graphics with raycastTarget.
class Graphic : public Component {
public:
    Color color = Color::White();  // tint, multiplied with the sprite or glyphs; alpha 0..1
    bool raycastTarget = true;     // false: pointers pass through to what lies below

    bool visible() const { return isActiveAndEnabled(); }
    // The rectangle on the same node, or null (a graphic without one is neither drawn nor hit).
    RectTransform* rectTransform() const;

    static void Reflect(Reflection<Graphic>& r);
};

}  // namespace aloft
