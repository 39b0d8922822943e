#include "input/SliderAxis.h"

#include <gtest/gtest.h>

#include "input/InputManager.h"
#include "input/RudderStick.h"
#include "platform/ui/Slider.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// Throttle (rate 1) and rudder (position, holding its RudderStick) sliders from -1 to 1, the
// rudder spring of the manager on "Pilot" pulling the released rudder back.
const char* const kSliders = R"(
  {"name": "Throttle", "components": [{"type": "RectTransform"},
    {"type": "Slider", "value": -1, "minValue": -1, "maxValue": 1,
     "onValueChanged": [{"target": "Pilot", "component": "InputManager", "call": "ThrottleSliderInput"}]},
    {"type": "SliderAxis", "axis": "Throttle", "mode": "Rate", "rate": 1}]},
  {"name": "Rudder", "components": [{"type": "RectTransform"},
    {"type": "Slider", "minValue": -1, "maxValue": 1,
     "onValueChanged": [{"target": "Pilot", "component": "InputManager", "call": "RudderSliderInput"}]},
    {"type": "RudderStick"},
    {"type": "SliderAxis", "axis": "Rudder", "mode": "Position", "hold": "HUD/Rudder"}]})";

const char* const kPilot = R"({"name": "Pilot", "components": [{"type": "InputManager",
    "sliderRudder": "HUD/Rudder", "rudderStick": "HUD/Rudder"}]})";

struct SliderAxisTest : ::testing::Test {
    test::UiFixture f;
    void SetUp() override { f.LoadUi(kSliders, kPilot); }
    float Channel(int n) { return InputManager::Instance->GetChannel(n); }
};

TEST_F(SliderAxisTest, RateModeMovesTheThrottleWhileHeldAndLeavesItThere) {
    f.input.SetAxisOverride("Throttle", 1.0f);
    f.Frames(1, 0.5f);  // half a second at full rate: half the half-range
    EXPECT_FLOAT_EQ(Channel(3), -0.5f);
    f.input.SetAxisOverride("Throttle", 0.0f);
    f.Frames(10, 0.5f);
    EXPECT_FLOAT_EQ(Channel(3), -0.5f);  // a throttle stays where it is left
    f.input.SetAxisOverride("Throttle", 1.0f);
    f.Frames(20, 0.5f);
    EXPECT_FLOAT_EQ(Channel(3), 1.0f);  // and stops at the end of its range
}

TEST_F(SliderAxisTest, PositionModeHoldsTheRudderAgainstItsSpringUntilLetGo) {
    f.input.SetAxisOverride("Rudder", -0.5f);
    f.Frames(3, 0.02f);
    EXPECT_FLOAT_EQ(Channel(4), -0.5f);  // held: the spring does not pull it back
    EXPECT_TRUE(f.Get<RudderStick>("HUD/Rudder").isTouching);

    f.input.SetAxisOverride("Rudder", 0.0f);
    f.Frames(2, 0.02f);
    EXPECT_FALSE(f.Get<RudderStick>("HUD/Rudder").isTouching);
    EXPECT_GT(Channel(4), -0.5f);  // let go: the spring takes it back towards 0
    EXPECT_LT(Channel(4), 0.0f);
}

TEST_F(SliderAxisTest, AnUnboundAxisLeavesTheSliderToThePointer) {
    // The fixture's input has no bindings: neither axis exists until overridden.
    f.Frames(5, 0.1f);
    EXPECT_FLOAT_EQ(Channel(3), -1.0f);
    EXPECT_FLOAT_EQ(Channel(4), 0.0f);
    EXPECT_FALSE(f.Get<RudderStick>("HUD/Rudder").isTouching);
}

}  // namespace
}  // namespace aloft
