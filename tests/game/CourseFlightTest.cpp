#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIPlane.h"
#include "game/TaskManager.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// course.json flown by a test pilot: the autopilot steering the player's sailplane at the goal
// marker wherever it stands. The goals must come in order, at least three of them.
TEST(CourseFlightTest, ATestPilotReachesTheGoalsInOrder) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/course.json");
    Scene& s = f.scene();
    TaskManager* task = s.FindComponents<TaskManager>().front();
    const std::string craft = "Aircraft/Sailplane/";
    AIPlane& pilot = s.CreateNode("TestPilot").AddComponent<AIPlane>();
    pilot.fuselage = s.FindPath(craft + "Fuselage");
    pilot.al = s.FindPath(craft + "AileronBay_L/Aileron_L")->GetComponent<SimpleServo2>();
    pilot.ar = s.FindPath(craft + "AileronBay_R/Aileron_R")->GetComponent<SimpleServo2>();
    pilot.ele = s.FindPath(craft + "Stabiliser/Elevator")->GetComponent<SimpleServo2>();
    pilot.rud = s.FindPath(craft + "Fin/Rudder")->GetComponent<SimpleServo2>();
    pilot.altControlType = AIPlane::AltControlType::altOfTransformPos;
    pilot.maxRoll = 30.0f;
    pilot.rollGain = 0.5f;
    pilot.maxPitchAngle = 8;
    pilot.pitch = {true, 1.0f, 0.08f, 0.0f, 0.01f, 1.0f};
    pilot.roll = {true, 1.0f, 0.06f, 0.0f, 0.01f, 1.0f};
    pilot.yaw = {false, 1.0f, 0.02f, 0.0f, 0.0f, 1.0f};
    f.Start();
    pilot.follow = task->marker;
    ASSERT_TRUE(pilot.follow);

    std::vector<int> reached;  // the goals in the order they moved on
    int shown = task->nextPoint;
    for (int frame = 0; frame < 300 * 60 && reached.size() < 5; ++frame) {
        f.Frames(1);
        if (task->nextPoint != shown) {
            reached.push_back(shown);
            shown = task->nextPoint;
        }
    }
    ASSERT_GE(reached.size(), 3u);
    for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(static_cast<int>(i), reached[i]);
}

}  // namespace
}  // namespace aloft
