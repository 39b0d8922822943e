/*
 * Drives a toggle both from code and by pointer, recording what its change event reports, so that
 * its state, its notifications and its check mark are checked against each other.
 */
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

TEST(Toggle, NotifiesOnChangesOnlyAndShowsItsCheckMarkWhileOn) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "T", "components": [{"type": "RectTransform"}, {"type": "Image"},
                 {"type": "Toggle", "isOn": true, "graphic": "HUD/T/Check"}],
                 "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})");
    Toggle& t = f.Get<Toggle>("HUD/T");
    std::vector<bool> heard;
    t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(f.Get<Image>("HUD/T/Check").enabled());
    // Already on, so nothing is heard; the next call is the one real change and the repeat after
    // it is silent. The quiet set shows the mark again unheard, which leaves the last call nothing
    // to change: one false in all.
    t.SetIsOn(true);
    t.SetIsOn(false);
    t.SetIsOn(false);
    EXPECT_FALSE(f.Get<Image>("HUD/T/Check").enabled());
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(f.Get<Image>("HUD/T/Check").enabled());
    t.SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

TEST(Toggle, AClickFlipsItAndNotifiesOnce) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "T", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image"},
                 {"type": "Toggle"}]})");
    Toggle& t = f.Get<Toggle>("HUD/T");
    std::vector<bool> heard;
    t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    // The 40 by 40 box is centred on (640, 360), so it spans x 620 to 660 and y 340 to 380.
    f.Click({640, 360});
    EXPECT_TRUE(t.isOn());
    f.Click({650, 350});
    f.Click({100, 100});  // elsewhere
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace aloft
