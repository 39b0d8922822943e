#include "platform/ui/Dropdown.h"

#include <gtest/gtest.h>

#include "platform/debug/HookRecorder.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A 160 x 30 dropdown centred on the screen (x 560..720, y 345..375) with twelve options; its
// list opens below it, 150 high (y 195..345), five items of 30 in view.
const char* const kDropdown = R"({"name": "D", "components": [
      {"type": "RectTransform", "sizeDelta": [160, 30]}, {"type": "Image"},
      {"type": "Dropdown", "value": 4, "captionText": "HUD/D/Caption",
       "options": ["o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9", "o10", "o11"]}],
    "children": [{"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
  {"name": "Cover", "components": [{"type": "RectTransform", "anchoredPosition": [0, -110], "sizeDelta": [300, 150]},
                                   {"type": "Image"}, {"type": "HookRecorder"}]})";

std::string ItemPath(int i) {
    return "HUD/D/Dropdown List/Viewport/Content/Item " + std::to_string(i) + ": o" +
           std::to_string(i);
}

// Wholly inside the list's viewport.
bool ItemVisible(test::UiFixture& f, int i) {
    SceneNode& item = f.Node(ItemPath(i));
    Vec2 lo, hi;
    EXPECT_TRUE(RectMask::ClipBounds(item, lo, hi));
    for (Vec2 c : item.GetComponent<RectTransform>()->worldCorners())
        if (c.x < lo.x - 1e-3f || c.x > hi.x + 1e-3f || c.y < lo.y - 1e-3f || c.y > hi.y + 1e-3f)
            return false;
    return true;
}

TEST(Dropdown, KeepsItsValueWithinTheOptions) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "D", "components": [{"type": "Dropdown", "value": 5, "options": ["a", "b", "c"],
                 "captionText": "HUD/D"}, {"type": "Text"}]})");
    Dropdown& d = f.Get<Dropdown>("HUD/D");
    std::vector<int> heard;
    d.onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    EXPECT_EQ(d.value(), 2);  // authored before its options, clamped when read
    EXPECT_EQ(f.Get<Text>("HUD/D").text, "c");

    // Refilled with twelve and set to 20: the last entry, announced once.
    d.ClearOptions();
    EXPECT_EQ(d.value(), 0);
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("craft" + std::to_string(i));
    d.AddOptions(twelve);
    d.SetValue(20);
    d.SetValue(11);
    d.SetValue(-3);
    d.SetValueWithoutNotify(7);
    EXPECT_EQ(heard, (std::vector<int>{11, 0}));
    EXPECT_EQ(f.Get<Text>("HUD/D").text, "craft7");

    d.ClearOptions();
    d.SetValue(3);  // nothing to choose: stays 0, no change
    EXPECT_EQ(d.value(), 0);
    EXPECT_EQ(f.Get<Text>("HUD/D").text, "");
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Dropdown, AClickOpensTheListAtTheTopWithAScrollbarUnderTheDropdown) {
    test::UiFixture f;
    f.LoadUi(kDropdown);
    Dropdown& d = f.Get<Dropdown>("HUD/D");
    Scrollbar* seenAtOpen = nullptr;
    d.onOpened.AddListener([&] { seenAtOpen = d.node().GetComponentInChildren<Scrollbar>(); });
    f.Click({640, 360});
    ASSERT_TRUE(d.expanded());
    EXPECT_EQ(d.list()->parent(), &d.node());
    Scrollbar* bar = d.node().GetComponentInChildren<Scrollbar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(seenAtOpen, bar);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    EXPECT_TRUE(ItemVisible(f, 0));
    EXPECT_TRUE(ItemVisible(f, 4));
    EXPECT_FALSE(ItemVisible(f, 5));

    bar->SetValue(0.0f);  // the bottom
    EXPECT_FALSE(ItemVisible(f, 6));
    EXPECT_TRUE(ItemVisible(f, 7));
    EXPECT_TRUE(ItemVisible(f, 11));
    bar->SetValue(1.0f - 3.0f / 7.0f);  // three of the seven hidden rows scrolled past
    EXPECT_FALSE(ItemVisible(f, 2));
    EXPECT_TRUE(ItemVisible(f, 3));
    EXPECT_TRUE(ItemVisible(f, 7));

    // Dragging the scrollbar to its bottom end scrolls too.
    bar->SetValue(1.0f);
    f.PointerDown({710, 200});
    f.PointerUp({710, 200});
    EXPECT_FLOAT_EQ(bar->value(), 0.0f);
    EXPECT_TRUE(ItemVisible(f, 11));
    EXPECT_TRUE(d.expanded());
}

TEST(Dropdown, PickingAnItemSetsTheValueAndClosesTheList) {
    test::UiFixture f;
    f.LoadUi(kDropdown);
    Dropdown& d = f.Get<Dropdown>("HUD/D");
    std::vector<int> heard;
    d.onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    f.Click({640, 360});
    // Item 2 lies at y 255..285, over the Cover that comes later in the scene: the list is on top.
    f.Click({600, 270});
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(heard, (std::vector<int>{2}));
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(f.scene().FindPath("HUD/D/Dropdown List"), nullptr);  // destroyed at the frame's end
    EXPECT_EQ(f.Get<HookRecorder>("HUD/Cover").pressCount, 0);
    EXPECT_EQ(f.Get<Text>("HUD/D/Caption").text, "o2");
}

TEST(Dropdown, APressOutsideTheOpenListOnlyClosesIt) {
    test::UiFixture f;
    f.LoadUi(kDropdown);
    Dropdown& d = f.Get<Dropdown>("HUD/D");
    f.Click({640, 360});
    ASSERT_TRUE(d.expanded());
    f.Click({780, 200});  // on the Cover, beside the list
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(f.Get<HookRecorder>("HUD/Cover").pressCount, 0);
    EXPECT_EQ(f.Get<HookRecorder>("HUD/Cover").releaseCount, 0);
    EXPECT_EQ(d.value(), 4);
    f.Click({640, 360});  // the dropdown itself opens it again
    EXPECT_TRUE(d.expanded());
    f.Click({640, 360});  // and, while open, closes it
    EXPECT_FALSE(d.expanded());
}

}  // namespace
}  // namespace aloft
