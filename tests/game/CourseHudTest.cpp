#include "game/CourseHud.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/TaskManager.h"
#include "platform/core/Json.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SharedStatics.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Text.h"
#include "tests/support/TapKey.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Three goals 20 m apart in a row, the player's body, and the course strip's two lines.
constexpr const char* kCourse = R"({"settings": {"gravity": [0, 0, 0]}, "objects": [
    {"name": "GoalTemplate", "active": false, "components": [
      {"type": "SphereCollider", "radius": 0.5, "isTrigger": true}, {"type": "GoalTrigger"}]},
    {"name": "Tasks", "tag": "TaskManager", "components": [
      {"type": "TaskManager", "goalMarkerTemplate": {"ref": "GoalTemplate"}, "taskType": "pointArray",
       "points": [[0, 500, 0], [20, 500, 0], [40, 500, 0]]}]},
    {"name": "Player", "position": [0, 900, -500], "components": [
      {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.5}],
     "children": [{"name": "Fuselage", "tag": "Aircraft_Player"}]},
    {"name": "UI", "components": [{"type": "Canvas"},
      {"type": "CourseHud", "goalText": "UI/Goal", "timeText": "UI/Time"}],
     "children": [{"name": "Goal", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                  {"name": "Time", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";

// One run of the course on a settings store, frames of 10 ms.
struct CourseRun {
    Input input;
    Engine engine;
    test::TapKey keys;
    explicit CourseRun(SettingsStore& store) : engine(input, store, 1) {
        Scene& s = engine.NewScene();
        LoadSceneJson(s, ParseJsonText(kCourse, "course-test.json"), "course-test.json");
        engine.SetInputBackend(&keys);
        engine.Start();
        Frames(1);
    }
    ~CourseRun() { SharedStatics::ResetAll(); }
    Scene& scene() { return engine.scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.01f);
    }
    TaskManager& task() { return *scene().Find("Tasks")->GetComponent<TaskManager>(); }
    CourseHud& hud() { return *scene().Find("UI")->GetComponent<CourseHud>(); }
    std::string Line(const char* which) {
        return scene().FindPath(std::string("UI/") + which)->GetComponent<Text>()->text;
    }
    // Waits `seconds`, then flies the player through the goal shown (0.3 s) and out of the way.
    void FlyToNextGoal(double seconds) {
        Frames(static_cast<int>(seconds * 100.0 + 0.5));
        SceneNode* body = scene().Find("Player");
        body->SetPosition(task().marker->position() + Vec3{0, 0, -3});
        body->GetComponent<RigidBody>()->SetVelocity({0, 0, 20});
        Frames(30);
        body->GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
        body->SetPosition({0, 900, -500});
        Frames(1);
    }
    std::string LastAnnouncement() {
        const auto& said = engine.announcements();
        return said.empty() ? "" : said.back().message;
    }
};

std::string TempSettings(const char* name) {
    const fs::path dir = fs::temp_directory_path() /
                         (std::string("aloft-course-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return (dir / "settings.json").string();
}

// Three goals at about 3.3 s each: about 10 s from the start to the last, kept as the best in the
// settings file; a slower round the next run leaves it, a faster one replaces it.
TEST(CourseHudTest, TheClockRunsToTheLastGoalAndTheBestTimeOutlivesTheRun) {
    const std::string path = TempSettings("best");
    {
        SettingsStore store(path);
        CourseRun run(store);
        EXPECT_EQ(run.Line("Time").substr(0, 5), "Time ");
        EXPECT_NE(run.Line("Time").find("Best: none yet"), std::string::npos) << run.Line("Time");
        EXPECT_EQ(run.Line("Goal").substr(0, 12), "Goal 1 of 3:");
        run.FlyToNextGoal(3.0);
        EXPECT_EQ(run.Line("Goal").substr(0, 12), "Goal 2 of 3:");
        run.FlyToNextGoal(3.0);
        EXPECT_EQ(run.Line("Goal").substr(0, 12), "Goal 3 of 3:");
        EXPECT_TRUE(store.HasKey("CourseBestTime") == false) << "no time before the last goal";
        run.FlyToNextGoal(3.0);
        EXPECT_EQ(run.Line("Goal").substr(0, 12), "Goal 1 of 3:") << "the course starts again";
        // 9 s of waiting, three passes of about 0.15 s to the goal and the frames between.
        const float best = SettingsStore(path).GetFloat("CourseBestTime");
        EXPECT_GT(best, 9.3f);
        EXPECT_LT(best, 10.0f);
        EXPECT_NE(run.LastAnnouncement().find("a new best"), std::string::npos)
            << run.LastAnnouncement();
        EXPECT_NE(run.Line("Time").find("a new best!"), std::string::npos) << run.Line("Time");
    }
    const float first = SettingsStore(path).GetFloat("CourseBestTime");
    {
        SettingsStore store(path);
        CourseRun run(store);
        EXPECT_NE(run.Line("Time").find("Best " + CourseHud::FormatTime(first)), std::string::npos)
            << run.Line("Time");
        for (int i = 0; i < 3; ++i) run.FlyToNextGoal(5.0);
        EXPECT_EQ(SettingsStore(path).GetFloat("CourseBestTime"), first) << "slower: kept";
        EXPECT_NE(run.Line("Time").find("(best " + CourseHud::FormatTime(first) + ")"),
                  std::string::npos)
            << run.Line("Time");
        // The clock starts again for the next round: 3 x 1 s beats the first run's 10 s.
        for (int i = 0; i < 3; ++i) run.FlyToNextGoal(1.0);
        const float now = SettingsStore(path).GetFloat("CourseBestTime");
        EXPECT_GT(now, 3.3f);
        EXPECT_LT(now, 4.0f);
    }
    fs::remove_all(fs::path(path).parent_path());
}

// A goal skipped with Tab (the last one or any other) leaves the round untimed; the next round,
// flown whole, is timed again.
TEST(CourseHudTest, ARoundWithASkippedGoalIsNotTimed) {
    for (int skip = 0; skip < 3; ++skip) {
        SCOPED_TRACE(skip);
        SettingsStore store = SettingsStore::InMemory();
        CourseRun run(store);
        for (int goal = 0; goal < 3; ++goal) {
            if (goal == skip) {
                run.keys.Tap("Tab");
                run.Frames(2);
                if (goal < 2)
                    EXPECT_NE(run.Line("Time").find("not timed"), std::string::npos)
                        << run.Line("Time");
            } else {
                run.FlyToNextGoal(1.0);
            }
        }
        EXPECT_FALSE(store.HasKey("CourseBestTime"));
        EXPECT_EQ(run.LastAnnouncement(), "course: done with a goal skipped, not timed");
        for (int goal = 0; goal < 3; ++goal) run.FlyToNextGoal(1.0);
        EXPECT_TRUE(store.HasKey("CourseBestTime"));
    }
}

TEST(CourseHudTest, TimesAndDirectionsReadAsAPilotSaysThem) {
    struct TimeCase {
        double seconds;
        const char* text;
    };
    for (const TimeCase& c :
         {TimeCase{0.0, "0:00.0"}, TimeCase{9.96, "0:10.0"}, TimeCase{83.44, "1:23.4"},
          TimeCase{3725.0, "1:02:05.0"}, TimeCase{-1.0, "--"}})
        EXPECT_EQ(CourseHud::FormatTime(c.seconds), c.text) << c.seconds;

    // Heading north (+z); the goal at (x, z) from the aircraft, dy metres higher.
    struct WayCase {
        float fx, fz, x, z, dy;
        const char* text;
    };
    for (const WayCase& c : {
             WayCase{0, 1, 0, 300, 0, "ahead, level"},
             WayCase{0, 1, 173.2f, 100, -40, "60° right, 40 m below"},
             WayCase{0, 1, -100, 0, 25, "90° left, 25 m above"},
             WayCase{0, 1, 5, -300, 9, "behind, level"},
             WayCase{1, 0, 0, 100, 0, "90° left, level"},   // heading east, goal north
             WayCase{0, -1, 100, 0, 0, "90° left, level"},  // heading south, goal east
             WayCase{0, 1, 0, 0, -120, "overhead, 120 m below"},
         })
        EXPECT_EQ(CourseHud::Direction(c.fx, c.fz, c.x, c.z, c.dy), c.text) << c.text;
}

}  // namespace
}  // namespace aloft
