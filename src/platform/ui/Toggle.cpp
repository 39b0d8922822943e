/*
 * Stores an on/off state, shows it by enabling or disabling a graphic, and notifies last, so
 * listeners find both already updated.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/Reflection.h"
#include "platform/ui/Graphic.h"

namespace aloft {

void Toggle::Set(bool on, bool notify) {
    bool changed = on != isOn_;
    isOn_ = on;
    // During building only the state is stored; onLoad applies it to the graphic.
    if (building()) return;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(*this, "onValueChanged", on);
}

void Toggle::UpdateVisuals() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::Reflect(Reflection<Toggle>& r) {
    r.Inherit<UiControl>();
    ALOFT_FIELD(r, graphic);
    ALOFT_FIELD(r, onValueChanged);
    ALOFT_PROPERTY(r, isOn, SetIsOn);
}

ALOFT_COMPONENT(Toggle)

}  // namespace aloft
