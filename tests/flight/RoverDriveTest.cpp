#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleMotor.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The rover scene driven by its timeline: full throttle from rest, a gear up with A, the
// throttle shut and the engines braking it to a stop, all on the level site. Asserted on the
// chassis: it drives, the higher gear takes it faster, it stops, and it never leaves its wheels.
TEST(RoverDriveTest, DrivesChangesGearBrakesAndStaysOnItsWheels) {
    const std::string root = ALOFT_SOURCE_DIR;
    test::SceneFixture f;
    const InputBindings bindings = InputBindings::FromFile(root + "/assets/input/bindings.json");
    f.input.SetBindings(bindings);  // W and S move the Throttle slider through its axis
    ScriptedInput script =
        ScriptedInput::FromFile(root + "/assets/timelines/rover-drive.json", bindings);
    f.engine.SetInputBackend(&script);
    f.engine.LoadScene(root + "/assets/scenes/rover.json");
    Scene& s = f.scene();
    SceneNode* chassis = s.FindPath("Rover/Chassis");
    ASSERT_NE(nullptr, chassis);
    const RigidBody* body = chassis->GetComponent<RigidBody>();
    const std::vector<SimpleMotor*> motors = s.FindComponents<SimpleMotor>();
    ASSERT_EQ(4u, motors.size());
    const float restHeight = chassis->position().y;

    constexpr int kFps = 60;
    auto speedAt = [&](float seconds, float& lowestUp, float& heightOff) {
        while (s.time().time < seconds - 1e-4f) {
            f.Frames(1, 1.0f / kFps);
            lowestUp = std::min(lowestUp, chassis->up().y);
            heightOff = std::max(heightOff, std::abs(chassis->position().y - restHeight));
        }
        return body->velocity().Length();
    };
    float lowestUp = 1.0f, heightOff = 0.0f;
    const float firstGear = speedAt(5.9f, lowestUp, heightOff);
    EXPECT_GT(firstGear, 9.0f) << "drives";
    EXPECT_LT(firstGear, 12.5f) << "near the first gear's top speed";
    for (const SimpleMotor* m : motors) EXPECT_NEAR(5.625f, m->gearRatio, 1e-4f);

    const float secondGear = speedAt(11.9f, lowestUp, heightOff);
    for (const SimpleMotor* m : motors) EXPECT_NEAR(4.5f, m->gearRatio, 1e-4f) << "A: x0.8";
    EXPECT_GT(secondGear, firstGear + 1.5f) << "the higher gear runs faster";

    const float cutAt = chassis->position().z;
    speedAt(14.0f, lowestUp, heightOff);
    const float stopped = speedAt(25.0f, lowestUp, heightOff);
    EXPECT_LT(stopped, 0.2f) << "the engines brake it to a stop";
    EXPECT_LT(chassis->position().z - cutAt, 100.0f);
    for (const SimpleMotor* m : motors) EXPECT_LT(m->throttle, SimpleMotor::minThrottle);

    EXPECT_GT(lowestUp, 0.98f) << "never tipped";
    EXPECT_LT(heightOff, 0.1f) << "on its wheels on the level site";
}

}  // namespace
}  // namespace aloft
