#pragma once

#include "platform/ui/UiControl.h"
#include "platform/ui/UiNotification.h"

namespace aloft {

// Raises onClick when a pointer presses and releases over it.
class Button : public UiControl {
public:
    UiNotification<> onClick;

    // As a click, when interactable (bindable, and callable from a timeline).
    void Click();
    void PointerClick() override { Click(); }

    static void Reflect(Reflection<Button>& r);
};

}  // namespace aloft
