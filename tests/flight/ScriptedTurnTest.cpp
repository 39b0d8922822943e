#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "input/InputManager.h"
#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::Wrap180;

// The scripted 360 degree turn: the tilt channels bank the glider through the ailerons, hold the
// turn and level it again. Asserted on what telemetry shows: the heading sweeps a full circle
// one way, the bank stays a turn's (no spiral dive, no roll-over), and the glider ends with its
// wings level, flying at a glide's speed, well above the ground.
TEST(ScriptedTurnTest, SweepsThroughAFullCircleAndEndsLevelAndFlying) {
    const std::string root = ALOFT_SOURCE_DIR;
    test::SceneFixture f;
    ScriptedInput script =
        ScriptedInput::FromFile(root + "/assets/timelines/turn-360.json",
                                InputBindings::FromFile(root + "/assets/input/bindings.json"));
    f.engine.SetInputBackend(&script);
    f.engine.LoadScene(root + "/assets/scenes/glide-test.json");
    SceneNode* fuselage = f.scene().FindPath("Sailplane/Fuselage");
    ASSERT_NE(nullptr, fuselage);

    constexpr int kFps = 60;
    float turned = 0.0f;  // signed sum of heading changes, degrees
    float lastHeading = 0.0f;
    float maxBank = 0.0f;
    float channel1Max = 0.0f;
    for (int frame = 0; frame < 40 * kFps; ++frame) {
        f.Frames(1, 1.0f / kFps);
        const Vec3 e = fuselage->eulerAngles();
        if (frame > 0) turned += Wrap180(e.y - lastHeading);
        lastHeading = e.y;
        maxBank = std::max(maxBank, std::fabs(Wrap180(e.z)));
        channel1Max = std::max(channel1Max, InputManager::Instance->GetChannel(1));
    }
    EXPECT_NEAR(channel1Max, 0.3f, 1e-3f);  // the tilt reached the ailerons' channel
    EXPECT_GT(turned, 360.0f);              // right round, and a little more
    EXPECT_LT(turned, 450.0f);              // the timeline is fixed: at 9-11 m/s it turns about 400
    EXPECT_LT(maxBank, 45.0f);

    const Vec3 e = fuselage->eulerAngles();
    EXPECT_LT(std::fabs(Wrap180(e.z)), 3.0f) << "wings level";
    EXPECT_LT(std::fabs(Wrap180(e.x)), 10.0f) << "pitch of a glide";
    const float speed = fuselage->GetComponent<RigidBody>()->velocity().Length();
    EXPECT_GT(speed, 7.0f);
    EXPECT_LT(speed, 13.0f);
    EXPECT_GT(fuselage->position().y, 50.0f);
}

}  // namespace
}  // namespace aloft
