#include "instruments/GearReadout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/SceneFile.h"
#include "platform/ui/Text.h"
#include "systems/SimpleMotor.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// The rover's gear under its throttle: A shifts up, D down, and the readout follows the motor.
TEST(GearReadout, CountsTheRoversGearsUpAndDown) {
    test::UiFixture f;
    LoadSceneFile(f.NewScene(), std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/rover.json");
    f.Start();
    f.Frames(2);
    const Text& text = f.Get<Text>("HUD/Gear");
    EXPECT_EQ(text.text, "Gear 1");
    auto tap = [&f](const char* key) {
        f.Send([key](Input& in) { in.KeyDown(key); });
        f.Send([key](Input& in) { in.KeyUp(key); });
    };
    tap("A");
    EXPECT_EQ(text.text, "Gear 2");
    tap("A");
    EXPECT_EQ(text.text, "Gear 3");
    tap("D");
    tap("D");
    tap("D");
    EXPECT_EQ(text.text, "Gear 0") << "below the first, as the box allows";
    EXPECT_EQ(f.Get<GearReadout>("HUD/Gear").gear(), 0);
}

}  // namespace
}  // namespace aloft
