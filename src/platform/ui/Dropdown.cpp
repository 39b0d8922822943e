/*
 * Keeps a chosen index into a list of options, shows it in a caption and builds the pop-up list
 * from scene nodes each time it opens. Show creates the rows and scrollbar and wires their events
 * back to SelectOption and ScrollTo; Hide takes the whole sub-tree away again. Between the two,
 * list_, content_ and overflow_ describe the open list, and ScrollTo depends on the last two.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

// Where the two anchors coincide on an axis, sizeDelta is the size itself; where they span the
// parent, it is added to the parent's extent, so a negative value leaves a gap.
RectTransform& AddRect(SceneNode& n, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                       Vec2 anchoredPosition = {}) {
    auto& r = n.AddComponent<RectTransform>();
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(sizeDelta);
    r.SetAnchoredPosition(anchoredPosition);
    return r;
}

Image& AddImage(SceneNode& n, Color color) {
    auto& image = n.AddComponent<Image>();
    image.color = color;
    return image;
}

}  // namespace

int Dropdown::ClampValue(int v) const {
    // Without options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Set(int v, bool notify) {
    if (building()) {
        value_ = v;  // the options may not be loaded yet: clamped when read
        return;
    }
    // With three options a request for 7 becomes 2; if 2 was already chosen, nothing is raised.
    // The event comes last, so listeners find the new value and caption in place.
    int c = ClampValue(v);
    bool changed = c != value();
    value_ = c;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(*this, "onValueChanged", c);
}

// Puts the choice back to 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

// The chosen index stays as it is. A list that is already open keeps the rows it was built with.
void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.get())
        caption->text = options.empty() ? std::string() : options[static_cast<size_t>(value())];
}

void Dropdown::onLoad() {
    // Stores the clamped index now that the options are loaded, replacing whatever Set kept
    // unclamped during building.
    value_ = value();
    RefreshShownValue();
}

void Dropdown::PointerClick() {
    if (expanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (expanded() || !rect()) return;
    Scene& s = scene();
    const int count = static_cast<int>(options.size());
    const float contentHeight = static_cast<float>(count) * itemHeight;
    // Short lists shrink to their rows. Ten rows of 30 with a listHeight of 150 give a content of
    // 300, a view of 150, an overflow of 150 and a scrollbar handle of size 0.5.
    const float viewHeight = std::min(listHeight, contentHeight);
    // The listeners below capture this handle and test it, so an event that arrives after the
    // dropdown is gone does nothing.
    Handle<Dropdown> self(this);

    SceneNode& list = s.CreateNode("Dropdown List", &node());
    // Anchored to the dropdown's bottom edge with the pivot on top: the list hangs below it at the
    // same width.
    AddRect(list, {0, 0}, {1, 0}, {0.5f, 1}, {0, viewHeight});
    auto& layer = list.AddComponent<Canvas>();
    layer.overrideSorting = true;
    layer.sortingOrder = kListSortingOrder;
    AddImage(list, listColor);

    SceneNode& viewport = s.CreateNode("Viewport", &list);
    // Fills the list except for a strip on the right, which the scrollbar takes.
    AddRect(viewport, {0, 0}, {1, 1}, {0, 1}, {-scrollbarWidth, 0});
    viewport.AddComponent<RectMask>();

    SceneNode& content = s.CreateNode("Content", &viewport);
    RectTransform& contentRect = AddRect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, contentHeight});
    for (int i = 0; i < count; ++i) {
        const std::string& option = options[static_cast<size_t>(i)];
        SceneNode& item = s.CreateNode("Item " + std::to_string(i) + ": " + option, &content);
        // Rows hang from the content's top edge, y pointing up: with rows of 30, row 2 sits at
        // -60.
        AddRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, itemHeight},
                {0, -static_cast<float>(i) * itemHeight});
        AddImage(item, i == value() ? selectedItemColor : itemColor);
        item.AddComponent<Button>().onClick.AddListener([self, i] {
            if (self) self->SelectOption(i);
        });
        SceneNode& label = s.CreateNode("Item Label", &item);
        AddRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, 0});
        auto& text = label.AddComponent<Text>();
        text.text = option;
        text.fontSize = fontSize;
        text.color = textColor;
        text.alignment = Text::Alignment::MiddleLeft;
        // Leaves pointer hits to the row's own image behind the label.
        text.raycastTarget = false;
    }

    SceneNode& bar = s.CreateNode("Scrollbar", &list);
    AddRect(bar, {1, 0}, {1, 1}, {1, 1}, {scrollbarWidth, 0});
    AddImage(bar, scrollbarColor);
    SceneNode& handle = s.CreateNode("Handle", &bar);
    RectTransform& handleRect = AddRect(handle, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    AddImage(handle, handleColor);
    auto& scrollbar = bar.AddComponent<Scrollbar>();
    scrollbar.direction = Scrollbar::Direction::BottomToTop;
    scrollbar.handleRect = &handleRect;
    // With no options the content height is 0; the test avoids dividing by it and lets the handle
    // fill the bar.
    scrollbar.SetSize(contentHeight > 0.0f ? viewHeight / contentHeight : 1.0f);
    scrollbar.SetValueWithoutNotify(1.0f);
    scrollbar.UpdateVisuals();
    scrollbar.onValueChanged.AddListener([self](float v) {
        if (self) self->ScrollTo(v);
    });

    list_ = &list;
    content_ = &contentRect;
    overflow_ = std::max(0.0f, contentHeight - viewHeight);
    // Needs content_ and overflow_ from the lines above; 1 is the top of the list, matching the
    // value given to the scrollbar.
    ScrollTo(1.0f);
    onOpened.Invoke(*this, "onOpened");
}

// On a closed dropdown this only resets fields that are already clear.
void Dropdown::Hide() {
    if (SceneNode* list = list_.get()) {
        list->SetActive(false);  // gone from drawing and searches at once; destroyed at frame end
        scene().Destroy(*list);
    }
    list_.Reset();
    content_.Reset();
    overflow_ = 0.0f;
}

// Runs from the click of a row that Hide then removes, which relies on destruction waiting until
// the frame ends. The list closes even when the row picked is the current one.
void Dropdown::SelectOption(int index) {
    SetValue(index);
    Hide();
}

// Maps 1 to the top and 0 to the bottom by moving the content up: with an overflow of 150, a value
// of 0.5 shifts it by 75. Without an open list it does nothing.
void Dropdown::ScrollTo(float scrollbarValue) {
    if (RectTransform* content = content_.get())
        content->SetAnchoredPosition(
            {content->anchoredPosition().x, (1.0f - scrollbarValue) * overflow_});
}

void Dropdown::Reflect(Reflection<Dropdown>& r) {
    r.Inherit<UiControl>();
    ALOFT_FIELD(r, options);
    ALOFT_FIELD(r, captionText);
    ALOFT_FIELD(r, itemHeight);
    ALOFT_FIELD(r, listHeight);
    ALOFT_FIELD(r, scrollbarWidth);
    ALOFT_FIELD(r, fontSize);
    ALOFT_FIELD(r, listColor);
    ALOFT_FIELD(r, itemColor);
    ALOFT_FIELD(r, selectedItemColor);
    ALOFT_FIELD(r, textColor);
    ALOFT_FIELD(r, scrollbarColor);
    ALOFT_FIELD(r, handleColor);
    ALOFT_FIELD(r, onValueChanged);
    ALOFT_FIELD(r, onOpened);
    ALOFT_PROPERTY(r, value, SetValue);
    ALOFT_STATE(r, list);
    ALOFT_STATE(r, content);
    ALOFT_STATE(r, overflow);
    ALOFT_OPERATION(r, Show);
    ALOFT_OPERATION(r, Hide);
}

ALOFT_COMPONENT(Dropdown)

}  // namespace aloft
