/*
 * Keeps a scroll position and a handle length, and turns presses and drags back into a position.
 * Position changes from code or pointer meet in Set, which clamps, moves the handle, then
 * notifies. Values set during building stay raw until onLoad settles them without notifying.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

float Scrollbar::ClampValue(float v) const {
    float c = std::clamp(v, 0.0f, 1.0f);
    // Five steps make 4 intervals: 0.3 becomes round(1.2) / 4 = 0.25. A single step would divide
    // by zero, so it does not snap.
    if (numberOfSteps > 1) {
        float stops = static_cast<float>(numberOfSteps - 1);
        c = std::round(c * stops) / stops;
    }
    return c;
}

void Scrollbar::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    if (building()) {
        value_ = v;
        return;
    }
    float c = ClampValue(v);
    bool changed = c != value();
    value_ = c;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(*this, "onValueChanged", c);
}

void Scrollbar::SetSize(float size) {
    if (std::isnan(size)) return;
    size_ = std::clamp(size, 0.0f, 1.0f);
    if (!building()) UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    // The handle travels only the track it leaves free: value 0.5 with size 0.2 spans 0.4 to 0.6.
    float start = value() * (1.0f - size_);
    float lo = IsReversed(direction) ? 1.0f - start - size_ : start;
    handle->SetAnchorsAlong(AxisOf(direction), lo, lo + size_);
}

void Scrollbar::onLoad() {
    value_ = value();
    UpdateVisuals();
}

void Scrollbar::SetFromPointer(Vec2 screenPoint) {
    RectTransform* handle = handleRect.get();
    RectTransform* track = handle && handle->node().parent()
                               ? handle->node().parent()->GetComponent<RectTransform>()
                               : nullptr;
    if (!track) track = rect();
    if (!track || size_ >= 1.0f) return;  // nothing to scroll
    Vec2 n = track->ScreenToNormalized(screenPoint);
    float t = Along(n, AxisOf(direction));
    if (IsReversed(direction)) t = 1.0f - t;
    // Inverse of UpdateVisuals, taking t as the handle's middle: 0.7 with size 0.2 gives 0.6 / 0.8
    // = 0.75. Near the ends the result leaves 0..1 and Set clamps it.
    SetValue((t - size_ * 0.5f) / (1.0f - size_));
}

void Scrollbar::Reflect(Reflection<Scrollbar>& r) {
    r.Inherit<UiControl>();
    ALOFT_FIELD(r, handleRect);
    ALOFT_FIELD(r, direction);
    ALOFT_FIELD(r, numberOfSteps);
    ALOFT_FIELD(r, onValueChanged);
    ALOFT_PROPERTY(r, size, SetSize);
    ALOFT_PROPERTY(r, value, SetValue);
}

ALOFT_COMPONENT(Scrollbar)

}  // namespace aloft
