#pragma once

#include "platform/scene/Handle.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiDirection.h"
#include "platform/ui/UiNotification.h"

namespace aloft {

// A scroll position 0..1 with a handle whose length is `size` of the track. With
// BottomToTop (a list's vertical bar) a value of 1 puts the handle at the top and shows the
// top of the list. A drag centres the handle on the pointer along the handle's parent
// rectangle (else the scrollbar's own).
class Scrollbar : public UiControl {
public:
    using Direction = UiDirection;

    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    int numberOfSteps = 0;  // more than 1: the value snaps to that many evenly spaced stops
    UiNotification<float> onValueChanged;

    // Clamped to 0..1 and snapped to the steps; NaN is refused. Notifies when it changes.
    float value() const { return ClampValue(value_); }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The handle's share of the track, 0..1 (no notification).
    float size() const { return size_; }
    void SetSize(float size);
    // Moves the handle's anchors along the direction's axis.
    void UpdateVisuals();

    void onLoad() override;
    void PointerDown(Vec2 screenPoint) override { SetFromPointer(screenPoint); }
    void PointerDrag(Vec2 screenPoint) override { SetFromPointer(screenPoint); }

    static void Reflect(Reflection<Scrollbar>& r);

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screenPoint);

    float value_ = 0.0f;
    float size_ = 0.2f;
};

}  // namespace aloft
