// Watching a recorded flight: seeking (on, and back by flying again from the start) lands on the
// state that playing to that frame reaches; a take-over flies on from the replayed state, and the
// flight it makes (the replayed part, then the pilot's) is itself a recording that replays bit
// for bit.

#include "platform/loop/ReplaySession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/devices/ScriptedInput.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/scene/SceneDump.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

struct ReplaySessionTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("aloft-session-" + std::to_string(getpid()));
    FlightRecording recording;
    void SetUp() override {
        fs::create_directories(dir);
        // The default scene: a dive into the hills from 10 s, the crash, the restart, a turn.
        std::ofstream(dir / "t.json") << R"({ "events": [
          {"time": 10, "accelerometer": [0, -0.7, -0.7]}, {"time": 24, "accelerometer": [0, -1, 0]},
          {"time": 28, "key": "Left", "down": true}, {"time": 30, "key": "Left", "down": false} ] })";
        HeadlessOptions o;
        o.scene = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json";
        o.settings = "none";
        o.seconds = 40;
        o.input = (dir / "t.json").string();
        o.record = (dir / "r.aloftrec").string();
        std::ostringstream out, err;
        ASSERT_EQ(RunHeadless(o, out, err), 0) << err.str();
        ASSERT_NE(out.str().find("restart"), std::string::npos) << out.str();
        recording = ReadRecordingFile(o.record);
        ASSERT_EQ(recording.FrameCount(), 2400);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Every object and field but the load and start order counters, which count across the
    // scenes of the process (two sessions in one process number theirs on from the last).
    static std::string State(ReplaySession& s) {
        Json dump = DumpScene(s.engine().scene());
        for (Json& o : dump["objects"])
            for (Json& c : o["components"]) {
                c["fields"].erase("loadOrder");
                c["fields"].erase("startOrder");
            }
        return dump.dump();
    }
};

TEST_F(ReplaySessionTest, SeekingLandsWherePlayingGets) {
    std::string played;
    {
        ReplaySession s(recording, "r.aloftrec");
        for (int i = 0; i < 1500; ++i) ASSERT_TRUE(s.Step());
        played = State(s);
    }
    struct Seek {
        const char* name;
        std::vector<long long> path;  // frames sought in turn, ending at 1500
    } seeks[] = {{"on from the start", {1500}},
                 {"back from later (a fresh flight from the start)", {2200, 1500}},
                 {"on from earlier, across the restart", {400, 1500}}};
    for (const Seek& k : seeks) {
        SCOPED_TRACE(k.name);
        ReplaySession s(recording, "r.aloftrec");
        for (long long f : k.path) s.SeekFrame(f);
        EXPECT_EQ(s.frame(), 1500);
        EXPECT_TRUE(State(s) == played) << "the state differs from playing to frame 1500";
    }
    // By time: 25 s of 1/60 s frames is frame 1500.
    ReplaySession s(recording, "r.aloftrec");
    s.SeekSeconds(25.0);
    EXPECT_EQ(s.frame(), 1500);
    EXPECT_TRUE(State(s) == played);
}

TEST_F(ReplaySessionTest, ATakeOverFliesOnFromTheReplayedStateAndReplaysWhole) {
    ScriptedInput pilot = ScriptedInput::FromText(
        R"({ "events": [ {"time": 0, "accelerometer": [0.3, -0.95, 0]} ] })", "pilot.json",
        InputBindings{});
    std::string flown;
    FlightRecording whole;
    {
        ReplaySession s(recording, "r.aloftrec");
        s.SeekFrame(1500);
        s.TakeOver(pilot);
        EXPECT_FALSE(s.Step()) << "no more recorded frames once taken over";
        for (int i = 0; i < 600; ++i) s.FlyFrame(1.0f / 60.0f, {1280, 720});
        flown = State(s);
        whole = s.recording();
    }
    EXPECT_EQ(whole.FrameCount(), 2100);
    EXPECT_EQ(whole.events.size(), Truncated(recording, 1500).events.size() + 1) << "the tilt";
    // What was flown after the take-over is not what was recorded: the pilot banked right.
    {
        ReplaySession original(recording, "r.aloftrec");
        original.SeekFrame(2100);
        EXPECT_FALSE(State(original) == flown);
    }
    // The flight as a whole, through its file, replays to the same state.
    WriteRecordingFile((dir / "whole.aloftrec").string(), whole);
    ReplaySession again(ReadRecordingFile((dir / "whole.aloftrec").string()), "whole.aloftrec");
    again.SeekFrame(2100);
    EXPECT_TRUE(State(again) == flown) << "the taken-over flight does not replay";
}

}  // namespace
}  // namespace aloft
