#pragma once

#include "platform/scene/Handle.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiDirection.h"
#include "platform/ui/UiNotification.h"

namespace aloft {

// A value between minValue and maxValue, shown by a fill and a handle and dragged by the
// pointer. Each value change moves the anchors of fillRect (from the start edge to the value)
// and handleRect (at the value) along the direction's axis; their other axis is the author's.
// A drag puts the value where the pointer lies along the handle's parent rectangle (else the
// fill's parent, else the slider's own), so a press off the handle jumps there.
class Slider : public UiControl {
public:
    using Direction = UiDirection;

    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;  // values are rounded to whole numbers (halves away from zero)
    UiNotification<float> onValueChanged;

    // Always within the range (read clamped even if the range changed since it was set).
    float value() const { return ClampValue(value_); }
    // Clamped (and rounded); NaN is refused. Notifies when the value changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Moves the fill and handle anchors to the value.
    void UpdateVisuals();

    void onLoad() override;
    void PointerDown(Vec2 screenPoint) override { SetFromPointer(screenPoint); }
    void PointerDrag(Vec2 screenPoint) override { SetFromPointer(screenPoint); }

    static void Reflect(Reflection<Slider>& r);

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screenPoint);

    float value_ = 0.0f;
};

}  // namespace aloft
