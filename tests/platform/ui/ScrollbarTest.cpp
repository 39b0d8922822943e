#include "platform/ui/Scrollbar.h"

#include <gtest/gtest.h>

#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A vertical bar 20 x 200 centred on the screen (y 260..460) with a handle of a quarter.
const char* const kBar = R"({"name": "Bar", "components": [
      {"type": "RectTransform", "sizeDelta": [20, 200]}, {"type": "Image"},
      {"type": "Scrollbar", "direction": "BottomToTop", "size": 0.25, "value": 1, "handleRect": "HUD/Bar/Handle"}],
    "children": [{"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                  "sizeDelta": [0, 0]}, {"type": "Image"}]}]})";

TEST(Scrollbar, ValueIsClampedSteppedAndNotifiedOnChangeOnly) {
    test::UiFixture f;
    f.LoadUi(kBar);
    Scrollbar& bar = f.Get<Scrollbar>("HUD/Bar");
    std::vector<float> heard;
    bar.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    bar.SetValue(7);  // clamped to the 1 it holds
    bar.SetValue(-1);
    bar.numberOfSteps = 5;
    bar.SetValue(0.3f);  // the stops are 0, 0.25, 0.5, 0.75, 1
    bar.SetValue(0.2f);  // the same stop
    bar.SetValueWithoutNotify(0.9f);
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 0.25f}));
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
}

TEST(Scrollbar, OneShowsTheHandleAtTheTopAndADragCentresItOnThePointer) {
    test::UiFixture f;
    f.LoadUi(kBar);
    Scrollbar& bar = f.Get<Scrollbar>("HUD/Bar");
    auto& handle = f.Get<RectTransform>("HUD/Bar/Handle");
    EXPECT_FLOAT_EQ(handle.anchorMin().y, 0.75f);
    EXPECT_FLOAT_EQ(handle.anchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(handle.anchorMin().x, 0.0f);  // the cross axis is the author's
    EXPECT_NEAR(handle.worldCorners()[1].y, 460.0f, 1e-3f);

    f.PointerDown(
        {640, 310});  // a quarter up: the handle's centre there is value (0.25 - 0.125) / 0.75
    EXPECT_NEAR(bar.value(), 1.0f / 6.0f, 1e-5f);
    f.PointerMove({640, 270});  // below where the handle can go
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    EXPECT_FLOAT_EQ(handle.anchorMin().y, 0.0f);
    EXPECT_FLOAT_EQ(handle.anchorMax().y, 0.25f);
}

}  // namespace
}  // namespace aloft
