#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A 200 x 20 track centred on the screen (x 540..740), with a fill and a handle.
const char* const kSlider = R"({"name": "S", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 20]},
      {"type": "Image"},
      {"type": "Slider", "value": -1, "minValue": -1, "maxValue": 1, "fillRect": "HUD/S/Fill", "handleRect": "HUD/S/Area/Handle"}],
    "children": [
      {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]},
      {"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [20, 0]}, {"type": "Image"}]}]}]})";

struct Counted {
    Slider* slider;
    std::vector<float> heard;
    explicit Counted(Slider& s) : slider(&s) {
        s.onValueChanged.AddListener([this](float v) { heard.push_back(v); });
    }
};

TEST(Slider, NotifiesOnlyWhenTheValueChanges) {
    test::UiFixture f;
    f.LoadUi(kSlider);
    Counted c(f.Get<Slider>("HUD/S"));
    Slider& s = *c.slider;
    EXPECT_FLOAT_EQ(s.value(),
                    -1.0f);        // authored before its range and not clamped to the default 0..1
    EXPECT_TRUE(c.heard.empty());  // loading is not a change

    s.SetValue(0.5f);
    s.SetValue(0.5f);   // equal: nothing
    s.SetValue(-5.0f);  // clamped to -1
    s.SetValue(-2.0f);  // clamped to -1 again: nothing
    s.SetValue(NAN);    // refused
    s.SetValueWithoutNotify(0.25f);
    EXPECT_EQ(c.heard, (std::vector<float>{0.5f, -1.0f}));
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    s.SetValue(0.25f);  // what it already holds
    EXPECT_EQ(c.heard.size(), 2u);
}

TEST(Slider, ClampsToItsRangeAndRoundsWholeNumbers) {
    struct Case {
        float min, max;
        bool whole;
        float set, want;
    };
    const Case cases[] = {{-1, 1, false, 3, 1},       {-1, 1, false, -5, -1},
                          {-1, 1, false, 0.3f, 0.3f}, {0, 10, true, 3.4f, 3},
                          {0, 10, true, 3.5f, 4},     {0, 10, true, 12, 10},
                          {10, 0, false, 12, 10},     {2, 2, false, 7, 2}};
    test::UiFixture f;
    f.LoadUi(R"({"name": "S", "components": [{"type": "Slider"}]})");
    Slider& s = f.Get<Slider>("HUD/S");
    for (const Case& c : cases) {
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.want) << c.min << ".." << c.max << " set " << c.set;
    }
    // A narrowed range reads clamped at once.
    s.minValue = 0;
    s.maxValue = 1;
    s.wholeNumbers = false;
    s.SetValue(0.8f);
    s.maxValue = 0.5f;
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
}

TEST(Slider, FillAndHandleFollowTheValueAlongTheDirection) {
    test::UiFixture f;
    f.LoadUi(kSlider);
    Slider& s = f.Get<Slider>("HUD/S");
    auto& fill = f.Get<RectTransform>("HUD/S/Fill");
    auto& handle = f.Get<RectTransform>("HUD/S/Area/Handle");
    s.SetValue(-0.5f);  // a quarter of the way
    EXPECT_FLOAT_EQ(fill.anchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(handle.anchorMin().x, 0.25f);
    EXPECT_FLOAT_EQ(handle.anchorMax().x, 0.25f);
    EXPECT_NEAR(handle.worldPosition().x, 590.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fill.anchorMax().y, 1.0f);  // the cross axis is the author's

    s.direction = Slider::Direction::RightToLeft;
    s.UpdateVisuals();
    EXPECT_FLOAT_EQ(fill.anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(fill.anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(handle.anchorMin().x, 0.75f);
}

TEST(Slider, APointerDragSetsTheValueWhereItLiesAndNotifiesEachChange) {
    test::UiFixture f;
    f.LoadUi(kSlider);
    Counted c(f.Get<Slider>("HUD/S"));
    f.PointerDown({690, 360});  // three quarters along: 0.5
    EXPECT_FLOAT_EQ(c.slider->value(), 0.5f);
    f.PointerMove({560, 400});  // off the slider but still held: 0.1 along
    EXPECT_NEAR(c.slider->value(), -0.8f, 1e-5f);
    f.PointerMove({900, 400});  // past the end
    EXPECT_FLOAT_EQ(c.slider->value(), 1.0f);
    f.PointerUp({900, 400});
    f.PointerMove({540, 360});  // released: no more drag
    EXPECT_FLOAT_EQ(c.slider->value(), 1.0f);
    ASSERT_EQ(c.heard.size(), 3u);
    EXPECT_NEAR(c.heard[1], -0.8f, 1e-5f);

    f.PointerDown({690, 360});
    f.PointerUp({640, 360});  // moved and let go in one frame: dragged there first
    EXPECT_NEAR(c.slider->value(), 0.0f, 1e-5f);
}

TEST(Slider, AVerticalSliderDragsAlongY) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "V", "components": [{"type": "RectTransform", "sizeDelta": [20, 100]}, {"type": "Image"},
                 {"type": "Slider", "direction": "BottomToTop", "maxValue": 10, "wholeNumbers": true}]})");
    f.PointerDown({640, 340});  // 0.3 of the way up: 3
    EXPECT_FLOAT_EQ(f.Get<Slider>("HUD/V").value(), 3.0f);
    f.Get<Slider>("HUD/V").direction = Slider::Direction::TopToBottom;
    f.PointerMove({640, 390});  // 0.8 up is 0.2 down: 2
    EXPECT_FLOAT_EQ(f.Get<Slider>("HUD/V").value(), 2.0f);
}

}  // namespace
}  // namespace aloft
