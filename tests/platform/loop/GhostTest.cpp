// The ghost: the best recorded flight of a course flies beside the player as a translucent copy
// along the path it was flown, leaves the player's flight as it would be without it, and a
// faster finish replaces it while a slower one does not.

#include "platform/loop/Ghost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/TaskManager.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/loop/Engine.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AircraftTags.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

const char* const kCourse = R"({ "events": [
  {"time": 2.0, "axis": "Horizontal", "value": -0.4, "ramp": 1.0},
  {"time": 8.0, "axis": "Horizontal", "value": 0.5, "ramp": 2.0},
  {"time": 12.0, "axis": "Horizontal", "release": true} ] })";

struct GhostTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("aloft-ghost-" + std::to_string(getpid()));
    std::string oldData;
    std::string scene = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/course.json";
    void SetUp() override {
        fs::create_directories(dir);
        if (const char* d = std::getenv("XDG_DATA_HOME")) oldData = d;
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        std::ofstream(dir / "t.json") << kCourse;
    }
    void TearDown() override {
        if (oldData.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        fs::remove_all(dir);
    }
    // x, y, z of each telemetry row.
    static std::vector<Vec3> Rows(const std::string& csv) {
        std::vector<Vec3> rows;
        std::istringstream in(csv);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream cells(line);
            std::string t, x, y, z;
            std::getline(cells, t, ',');
            std::getline(cells, x, ',');
            std::getline(cells, y, ',');
            std::getline(cells, z, ',');
            rows.push_back({std::stof(x), std::stof(y), std::stof(z)});
        }
        return rows;
    }
};

TEST_F(GhostTest, TheGhostFliesTheRecordedPathAndAFasterFinishReplacesIt) {
    // The flight that becomes the best: 20 s of the course on the stick, its telemetry kept.
    HeadlessOptions o;
    o.scene = scene;
    o.settings = "none";
    o.seconds = 20;
    o.input = (dir / "t.json").string();
    o.record = (dir / "best.aloftrec").string();
    o.telemetry = (dir / "best.csv").string();
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(o, out, err), 0) << err.str();
    const std::vector<Vec3> flown = Rows(test::ReadFile(o.telemetry));
    ASSERT_EQ(flown.size(), 1200u);
    FlightRecording best = ReadRecordingFile(o.record);
    best.course = 15.0;  // as if it had finished the course in 15 s
    best.courseReload = 0;
    fs::create_directories(fs::path(BestFlightPath(scene)).parent_path());
    WriteRecordingFile(BestFlightPath(scene), best);

    GhostRace race(scene);
    ASSERT_TRUE(race.hasGhost());
    EXPECT_EQ(race.bestSeconds(), 15.0);

    // The player flies the same stick with the ghost beside him.
    const InputBindings bindings =
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json");
    Input input;
    input.SetBindings(bindings);
    SettingsStore settings = SettingsStore::InMemory();
    ScriptedInput pilot = ScriptedInput::FromFile(o.input, bindings);
    Engine engine(input, settings, 1);
    engine.SetInputBackend(&pilot);
    engine.LoadScene(scene);
    FlightRecorder recorder(input, FlightRecording{});
    size_t fuselage = 0;
    for (int frame = 1; frame <= 1200; ++frame) {
        engine.Frame(1.0f / 60.0f);
        recorder.EndFrame(1.0f / 60.0f);
        race.AfterFrame(engine);
        if (frame == 1) {
            const std::vector<SceneNode*> parts = AircraftParts(engine.scene());
            ASSERT_EQ(race.parts().size(), parts.size());
            ASSERT_GT(parts.size(), 3u);
            fuselage = static_cast<size_t>(
                std::find(parts.begin(), parts.end(), FindPlayerAircraft(engine.scene())) -
                parts.begin());
            ASSERT_LT(fuselage, parts.size());
            const auto* r = race.parts()[0]->GetComponent<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->material->transparent);
            EXPECT_LT(r->material->color.a, 0.5f);
        }
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The ghost is where the best flight was one frame earlier in its own attempt: its clock
        // starts after this flight's first frame, as the track's does after the recording's.
        const Vec3 ghost = race.parts()[fuselage]->position() + engine.scene().worldOffset();
        const Vec3 want = flown[static_cast<size_t>(frame - 1)];
        ASSERT_NEAR(ghost.x, want.x, 2e-3f);
        ASSERT_NEAR(ghost.y, want.y, 2e-3f);
        ASSERT_NEAR(ghost.z, want.z, 2e-3f);
    }
    // Beside the ghost, the player's flight is the one flown without it.
    const Vec3 player = FindPlayerAircraft(engine.scene())->position();
    EXPECT_NEAR(player.x, flown.back().x, 2e-3f);
    EXPECT_NEAR(player.z, flown.back().z, 2e-3f);
    EXPECT_FALSE(race.Finish(recorder.recording())) << "no course finished: nothing replaced";

    // The course done in 20 s: slower than the ghost, which stays.
    TaskManager* task = engine.scene().FindWithTag(TaskManager::kTag)->GetComponent<TaskManager>();
    ASSERT_NE(task, nullptr);
    for (int g = 0; g < task->pointLength; ++g) task->GoalReached();
    engine.Frame(1.0f / 60.0f);
    race.AfterFrame(engine);
    EXPECT_NEAR(task->courseSeconds, 20.0, 0.05);
    EXPECT_FALSE(race.Finish(recorder.recording()));
    EXPECT_EQ(ReadRecordingFile(BestFlightPath(scene)).course, 15.0);
    // A second race, made when the best stood at 25 s: this flight beats it and becomes the best.
    best.course = 25.0;
    WriteRecordingFile(BestFlightPath(scene), best);
    GhostRace slower(scene);
    for (int frame = 0; frame < 2; ++frame) {
        engine.Frame(1.0f / 60.0f);
        slower.AfterFrame(engine);
    }
    // The announcement came before this race was told of frames: it hears it from the start.
    EXPECT_TRUE(slower.Finish(recorder.recording()));
    const FlightRecording now = ReadRecordingFile(BestFlightPath(scene));
    EXPECT_NEAR(now.course, 20.0, 0.05);
    EXPECT_EQ(now.courseReload, 0);
}

}  // namespace
}  // namespace aloft
