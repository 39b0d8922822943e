/*
 * Finds the rectangle on the graphic's own node at each call, keeping no cached pointer to
 * maintain.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

RectTransform* Graphic::rectTransform() const {
    return node().GetComponent<RectTransform>();
}

void Graphic::Reflect(Reflection<Graphic>& r) {
    ALOFT_FIELD(r, color);
    ALOFT_FIELD(r, raycastTarget);
}

}  // namespace aloft
