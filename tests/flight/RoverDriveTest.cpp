#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/SdlInput.h"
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

// Full throttle, hands off until 6 s (near the first gear's top speed), then a full lock held
// for 3 s (the phone tilted as far as a held arrow tilts the desktop's stand-in), then let go.
// Right must turn it right (the heading grows), left left, on a circle of tens of metres (the
// tyres' grip, not the lock, sets it at this speed), upright and on its wheels; hands off it
// runs straight and the knuckles come back to the middle.
TEST(RoverDriveTest, SteersWithTheAileronChannelAndRunsStraightHandsOff) {
    const std::string root = ALOFT_SOURCE_DIR;
    for (const float roll : {SdlInput::kAxisTiltDegrees, -SdlInput::kAxisTiltDegrees}) {
        SCOPED_TRACE(roll > 0 ? "right" : "left");
        test::SceneFixture f;
        const InputBindings bindings =
            InputBindings::FromFile(root + "/assets/input/bindings.json");
        f.input.SetBindings(bindings);
        const Vec3 tilt = SdlInput::TiltAcceleration(roll, 0.0f);
        const Vec3 level = SdlInput::TiltAcceleration(0.0f, 0.0f);
        const std::string text =
            "{\"events\": [{\"time\": 0.5, \"key\": \"W\", \"down\": true},"
            "{\"time\": 3.0, \"key\": \"W\", \"down\": false},"
            "{\"time\": 6.0, \"accelerometer\": [" +
            std::to_string(tilt.x) + ", " + std::to_string(tilt.y) + ", 0]}," +
            "{\"time\": 9.0, \"accelerometer\": [" + std::to_string(level.x) + ", " +
            std::to_string(level.y) + ", 0]}]}";
        ScriptedInput script = ScriptedInput::FromText(text, "steer.json", bindings);
        f.engine.SetInputBackend(&script);
        f.engine.LoadScene(root + "/assets/scenes/rover.json");
        Scene& s = f.scene();
        SceneNode* chassis = s.FindPath("Rover/Chassis");
        ASSERT_NE(nullptr, chassis);
        const HingeJoint* knuckles[] = {s.FindPath("Rover/Knuckle_FL")->GetComponent<HingeJoint>(),
                                        s.FindPath("Rover/Knuckle_FR")->GetComponent<HingeJoint>()};
        const float restHeight = chassis->position().y;
        float lowestUp = 1.0f, heightOff = 0.0f;
        // Unwrapped heading in degrees, positive to the right (from +z towards +x).
        float heading = 0.0f, lastRaw = 0.0f;
        auto runTo = [&](float seconds, float* path) {
            Vec3 last = chassis->position();
            while (s.time().time < seconds - 1e-4f) {
                f.Frames(1, 1.0f / 60.0f);
                const Vec3 fw = chassis->forward();
                const float raw = std::atan2(fw.x, fw.z) * 57.2957795f;
                heading += std::remainder(raw - lastRaw, 360.0f);
                lastRaw = raw;
                lowestUp = std::min(lowestUp, chassis->up().y);
                heightOff = std::max(heightOff, std::abs(chassis->position().y - restHeight));
                if (path) *path += (chassis->position() - last).Length();
                last = chassis->position();
            }
        };
        runTo(6.0f, nullptr);
        EXPECT_LT(std::abs(heading), 1.0f) << "hands off it keeps its heading";
        EXPECT_LT(std::abs(chassis->position().x), 0.5f) << "and runs straight";
        EXPECT_GT(chassis->position().z, 25.0f);

        runTo(7.0f, nullptr);  // into the turn
        const float before = heading;
        float path = 0.0f;
        runTo(9.0f, &path);
        const float turned = heading - before;
        EXPECT_GT(turned * roll, 0.0f) << "turns the way the stick goes";
        const float radius = path / (std::abs(turned) / 57.2957795f);
        EXPECT_GT(radius, 5.0f);
        EXPECT_LT(radius, 80.0f);
        for (const HingeJoint* k : knuckles)
            EXPECT_NEAR(roll > 0 ? 28.0f : -28.0f, k->angle(), 1.5f);

        runTo(10.0f, nullptr);
        for (const HingeJoint* k : knuckles) EXPECT_NEAR(0.0f, k->angle(), 1.5f) << "let go";
        EXPECT_GT(lowestUp, 0.98f) << "never tipped";
        EXPECT_LT(heightOff, 0.1f) << "on its wheels through the turn";
    }
}

}  // namespace
}  // namespace aloft
