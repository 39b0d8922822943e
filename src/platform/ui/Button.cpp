/*
 * Routes pointer clicks and direct Click calls through one interactability check, so a
 * non-interactable button notifies no listener.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Reflection.h"

namespace aloft {

void Button::Click() {
    if (IsInteractable()) onClick.Invoke(*this, "onClick");
}

void Button::Reflect(Reflection<Button>& r) {
    r.Inherit<UiControl>();
    ALOFT_FIELD(r, onClick);
    ALOFT_OPERATION(r, Click);
}

ALOFT_COMPONENT(Button)

}  // namespace aloft
