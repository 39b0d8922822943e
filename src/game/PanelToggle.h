#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;
class Text;

// Opens and closes a HUD panel from a button: bind the button's click to Toggle. The panel's
// authored active flag is its state at start. `label`, if set, reads `openText` while the panel
// is shown and `closedText` while it is hidden. `key`, if set, toggles it from the keyboard.
class PanelToggle : public Component {
public:
    Handle<SceneNode> panel;
    Handle<Text> label;
    std::string closedText;  // empty: the label is left as authored
    std::string openText;
    std::string key;  // e.g. "M"; empty: no key

    void Toggle();
    void Show();
    void Hide();
    bool isOpen() const;

    void onStart() override { ShowLabel(); }
    void onFrame() override;

    static void Reflect(Reflection<PanelToggle>& r);

private:
    void Set(bool open);
    void ShowLabel();
};

}  // namespace aloft
