/*
 * Maps a number in a range to anchor positions for a fill and a handle, and maps pointer positions
 * back to a number. Pointer input becomes a 0..1 share, then a value, and passes through Set like
 * values from code. Set stores and redraws before it notifies, so listeners see the new state.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

namespace {

// The rectangle a drag measures along: the handle's or the fill's parent, else the slider.
RectTransform* Track(RectTransform* handleOrFill) {
    if (!handleOrFill || !handleOrFill->node().parent()) return nullptr;
    return handleOrFill->node().parent()->GetComponent<RectTransform>();
}

}  // namespace

float Slider::ClampValue(float v) const {
    // std::clamp needs ordered bounds, and minValue may be the larger one.
    float c = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(c) : c;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    if (building()) {
        value_ = v;  // the range may not be loaded yet: clamped when read
        return;
    }
    float c = ClampValue(v);
    // Must run before value_ is overwritten; value() reads the old number through the current
    // range.
    bool changed = c != value();
    value_ = c;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(*this, "onValueChanged", c);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    // Also works for a descending range: from 10 to 0, t 0.25 gives 7.5.
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    float at = IsReversed(direction) ? 1.0f - t : t;
    auto place = [&](RectTransform* r, float from, float to) {
        if (r) r->SetAnchorsAlong(AxisOf(direction), from, to);
    };
    // The fill grows from the start edge: at share 0.3 it spans 0 to 0.3, or 0.7 to 1 when
    // reversed, with the handle at 0.7.
    place(fillRect.get(), IsReversed(direction) ? at : 0.0f, IsReversed(direction) ? 1.0f : at);
    place(handleRect.get(), at, at);
}

void Slider::onLoad() {
    // Brings a raw value stored during building into the loaded range, without notifying.
    value_ = value();
    UpdateVisuals();
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    RectTransform* track = Track(handleRect.get());
    if (!track) track = Track(fillRect.get());
    if (!track) track = rect();
    if (!track) return;
    Vec2 n = track->ScreenToNormalized(screenPoint);
    float t = std::clamp(Along(n, AxisOf(direction)), 0.0f, 1.0f);
    // Undoes the flip made in UpdateVisuals, so the handle lands under the pointer.
    SetNormalizedValue(IsReversed(direction) ? 1.0f - t : t);
}

void Slider::Reflect(Reflection<Slider>& r) {
    r.Inherit<UiControl>();
    ALOFT_FIELD(r, fillRect);
    ALOFT_FIELD(r, handleRect);
    ALOFT_FIELD(r, direction);
    ALOFT_FIELD(r, minValue);
    ALOFT_FIELD(r, maxValue);
    ALOFT_FIELD(r, wholeNumbers);
    ALOFT_FIELD(r, onValueChanged);
    ALOFT_PROPERTY(r, value, SetValue);
}

ALOFT_COMPONENT(Slider)

}  // namespace aloft
