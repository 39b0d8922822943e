/*
 * Shows or hides a panel and keeps its label in step. Button operations and key presses meet in
 * Set, and the panel's own active flag is the only record of open or closed.
 */
#include "game/PanelToggle.h"

#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Text.h"

namespace aloft {

void PanelToggle::Toggle() {
    Set(!isOpen());
}

void PanelToggle::Show() {
    Set(true);
}

void PanelToggle::Hide() {
    Set(false);
}

bool PanelToggle::isOpen() const {
    const SceneNode* p = panel.get();
    return p && p->activeSelf();
}

void PanelToggle::onFrame() {
    if (key.empty()) return;
    // Two presses within one frame toggle twice and cancel out.
    for (int n = scene().input().GetKeyPresses(key); n > 0; --n) Toggle();
}

void PanelToggle::Set(bool open) {
    if (SceneNode* p = panel.get()) p->SetActive(open);
    // Comes after SetActive because the text is picked from the panel's new state.
    ShowLabel();
}

void PanelToggle::ShowLabel() {
    Text* t = label.get();
    const std::string& text = isOpen() ? openText : closedText;
    if (t && !text.empty()) t->text = text;
}

void PanelToggle::Reflect(Reflection<PanelToggle>& r) {
    ALOFT_FIELD(r, panel);
    ALOFT_FIELD(r, label);
    ALOFT_FIELD(r, closedText);
    ALOFT_FIELD(r, openText);
    ALOFT_FIELD(r, key);
    ALOFT_OPERATION(r, Toggle);
    ALOFT_OPERATION(r, Show);
    ALOFT_OPERATION(r, Hide);
}

ALOFT_COMPONENT(PanelToggle)

}  // namespace aloft
