#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiNotification.h"

namespace aloft {

class RectTransform;
class Text;

// A choice among text options. A click opens a list under the dropdown's rectangle, built at
// run time as a child of the dropdown:
//   "Dropdown List"   RectTransform, Canvas (its own layer, on top), Image
//     "Viewport"      RectTransform, RectMask
//       "Content"     RectTransform, scrolled by the scrollbar
//         "Item i: <option>"  RectTransform, Image, Button; child "Item Label" with a Text
//     "Scrollbar"     RectTransform, Image, Scrollbar (BottomToTop; 1 shows the top);
//                     child "Handle" with RectTransform and Image
// Picking an item sets the value and closes the list; a press anywhere outside the list
// closes it too (UiEventSystem). The list opens scrolled to the top and raises onOpened,
// so a bound operation can scroll it.
class Dropdown : public UiControl {
public:
    // Sorting order of the opened list's layer, above ordinary canvases.
    static constexpr int kListSortingOrder = 30000;

    std::vector<std::string> options;  // after changing them in code, call RefreshShownValue
    Handle<Text> captionText;          // shows the chosen option
    float itemHeight = 30.0f;          // canvas units
    float listHeight = 150.0f;         // the most the opened list shows before it scrolls
    float scrollbarWidth = 20.0f;
    int fontSize = 14;
    Color listColor = Color::White();
    Color itemColor = Color::White();
    Color selectedItemColor{0.8f, 0.8f, 0.8f, 1.0f};
    Color textColor{0.2f, 0.2f, 0.2f, 1.0f};
    Color scrollbarColor{0.9f, 0.9f, 0.9f, 1.0f};
    Color handleColor{0.6f, 0.6f, 0.6f, 1.0f};
    UiNotification<int> onValueChanged;
    UiNotification<> onOpened;  // after the list has been built

    // An index of options: 0 to options.size() - 1, and 0 with no options.
    int value() const { return ClampValue(value_); }
    // Clamped into the options; notifies when the value changes.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }

    // No options; the value becomes 0 without a notification.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);
    // The caption shows the chosen option.
    void RefreshShownValue();

    bool expanded() const { return list_.get() != nullptr; }
    SceneNode* list() const { return list_.get(); }
    void Show();
    void Hide();
    // Sets the value (notifying when it changes) and closes the list.
    void SelectOption(int index);

    void onLoad() override;
    void PointerClick() override;

    static void Reflect(Reflection<Dropdown>& r);

private:
    int ClampValue(int v) const;
    void Set(int v, bool notify);
    void ScrollTo(float scrollbarValue);

    int value_ = 0;
    Handle<SceneNode> list_;
    Handle<RectTransform> content_;
    float overflow_ = 0.0f;  // content height beyond the viewport
};

}  // namespace aloft
