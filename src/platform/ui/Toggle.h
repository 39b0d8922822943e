#pragma once

#include "platform/scene/Handle.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiNotification.h"

namespace aloft {

class Graphic;

// An on/off switch; a click (press and release over it) flips it. `graphic` (a check mark)
// is enabled while the toggle is on.
class Toggle : public UiControl {
public:
    Handle<Graphic> graphic;
    UiNotification<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Notifies when the state changes.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    void UpdateVisuals();

    void onLoad() override { UpdateVisuals(); }
    void PointerClick() override { SetIsOn(!isOn_); }

    static void Reflect(Reflection<Toggle>& r);

private:
    void Set(bool on, bool notify);

    bool isOn_ = false;
};

}  // namespace aloft
