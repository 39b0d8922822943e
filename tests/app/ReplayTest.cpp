// Every flight is recorded and flies again from its recording bit for bit: the real `aloft`
// binary records a headless run, replays it, and the telemetry and dump of both are compared
// byte for byte. Also: the kept flights stay bounded, a recording of another program version
// replays with one warning, and a damaged one is refused with one line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Version.h"
#include "platform/loop/FlightRecording.h"
#include "platform/loop/FlightsFolder.h"
#include "tests/support/BinaryRun.h"
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

using test::RunResult;

class ReplayTest : public test::BinaryRunTest {
protected:
    ReplayTest() : BinaryRunTest("aloft-replay") {}
    void SetUp() override {
        BinaryRunTest::SetUp();
        fs::create_directories(dir_ / "data");
    }

    std::string Write(const std::string& file, const std::string& text) const {
        std::ofstream(Out(file), std::ios::binary) << text;
        return Out(file);
    }

    // The kept flights go to this test's own folder, never the user's.
    RunResult Aloft(const std::string& args) const {
        return Run("XDG_DATA_HOME='" + Out("data") + "' '" + ALOFT_BINARY + "' --headless " + args);
    }
    std::vector<std::string> Kept() const {
        std::vector<std::string> out;
        const fs::path folder = dir_ / "data" / "aloft" / "flights";
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().string());
        return out;
    }
};

struct FlightCase {
    const char* name;
    const char* scene;
    const char* timeline;  // a file under assets/, or inline JSON
    int seconds;
    const char* mustAnnounce;  // in the summary of both runs, "" for nothing
};

// A dive into the hills (tilted forward), the crash, the restart by itself, then on the arrow
// keys, a click on the screen, the menu's 2x and the Wind slider from the timeline.
const char* const kCrashAndRestart = R"({ "events": [
  {"time": 1.0, "accelerometer": [0, -0.7, -0.7]},
  {"time": 30.0, "accelerometer": [0, -1, 0]},
  {"time": 32.0, "key": "Left", "down": true}, {"time": 33.5, "key": "Left", "down": false},
  {"time": 34.0, "pointer": [640, 360], "button": true},
  {"time": 34.1, "pointer": [650, 380], "button": false},
  {"time": 35.0, "call": "Menu", "component": "GameMan", "operation": "SetTimeScale", "arg": 2},
  {"time": 36.0, "set": "HUD/WindPanel/WindSpd", "component": "Slider", "field": "value", "value": 10}
]})";

// Around the course on the stick: a gentle left, then right.
const char* const kCourse = R"({ "events": [
  {"time": 2.0, "axis": "Horizontal", "value": -0.4, "ramp": 1.0},
  {"time": 8.0, "axis": "Horizontal", "value": 0.5, "ramp": 2.0},
  {"time": 15.0, "axis": "Horizontal", "release": true},
  {"time": 16.0, "key": "Up", "down": true}, {"time": 17.0, "key": "Up", "down": false}
]})";

TEST_F(ReplayTest, AReplayFliesTheRecordedFlightBitForBit) {
    const FlightCase cases[] = {
        {"default scene", "assets/scenes/default.json", "assets/timelines/turn-360.json", 60, ""},
        {"course", "assets/scenes/course.json", kCourse, 40, ""},
        {"formation with AI", "assets/scenes/formation.json", kCourse, 30, ""},
        {"winch launch", "assets/scenes/winch.json", "assets/timelines/winch-launch.json", 40, ""},
        {"crash and restart", "assets/scenes/default.json", kCrashAndRestart, 50, "restart"},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string timeline =
            c.timeline[0] == '{' ? Write("timeline.json", c.timeline) : std::string(c.timeline);
        RunResult first = Aloft("--settings none --scene " + std::string(c.scene) + " --input '" +
                                timeline + "' --seconds " + std::to_string(c.seconds) +
                                " --record '" + Out("flight.aloftrec") + "' --telemetry '" +
                                Out("a.csv") + "' --dump '" + Out("a.json") + "'");
        ASSERT_EQ(first.code, 0) << first.err;
        RunResult again = Aloft("--replay '" + Out("flight.aloftrec") + "' --telemetry '" +
                                Out("b.csv") + "' --dump '" + Out("b.json") + "'");
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.err, first.err) << "a replay by the same program adds no warning";
        const std::string a = ReadFile(Out("a.csv"));
        EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), c.seconds * 60 + 1);
        EXPECT_TRUE(a == ReadFile(Out("b.csv"))) << "the telemetry differs";
        EXPECT_TRUE(ReadFile(Out("a.json")) == ReadFile(Out("b.json"))) << "the dump differs";
        if (*c.mustAnnounce) {
            EXPECT_NE(first.out.find(c.mustAnnounce), std::string::npos) << first.out;
            EXPECT_NE(again.out.find(c.mustAnnounce), std::string::npos) << again.out;
        }
    }
    EXPECT_TRUE(Kept().empty()) << "--settings none keeps no flight";
}

TEST_F(ReplayTest, ARecordingFromTheSettingsFileReplaysWithThoseSettingsAndCanBeCutShort) {
    // A windy settings file: the replay reads the recording's copy, not the file (changed since).
    const std::string settings = Write(
        "settings.json", R"({ "values": { "ShowThermals": { "int": 0 }, "Thermals": { "int": 1 },
          "WindSpd": { "float": 10 }, "WindDir": { "float": 270 }, "ShowWind": { "int": 0 } }, "version": 1 })");
    RunResult first = Aloft("--settings '" + settings + "' --seconds 20 --record '" +
                            Out("r.aloftrec") + "' --telemetry '" + Out("a.csv") + "'");
    ASSERT_EQ(first.code, 0) << first.err;
    Write("settings.json", R"({ "values": {}, "version": 1 })");
    RunResult again =
        Aloft("--replay '" + Out("r.aloftrec") + "' --telemetry '" + Out("b.csv") + "'");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(ReadFile(Out("a.csv")) == ReadFile(Out("b.csv")));
    // --frames cuts a replay short: the first 300 rows, as flown.
    RunResult cut = Aloft("--replay '" + Out("r.aloftrec") + "' --frames 300 --telemetry '" +
                          Out("c.csv") + "'");
    ASSERT_EQ(cut.code, 0) << cut.err;
    const std::string a = ReadFile(Out("a.csv")), c = ReadFile(Out("c.csv"));
    EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), 301);
    EXPECT_EQ(a.substr(0, c.size()), c);
}

TEST_F(ReplayTest, TheKeptFlightsStayBoundedAndTheNewestReplays) {
    for (int i = 0; i < static_cast<int>(kKeptFlights) + 3; ++i) {
        RunResult r =
            Aloft("--settings '" + Out("settings.json") + "' --seed " + std::to_string(i) +
                  " --scene assets/scenes/glide-test.json --frames 30");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::vector<std::string> kept = Kept();
    EXPECT_EQ(kept.size(), kKeptFlights);
    std::sort(kept.begin(), kept.end());
    // The oldest went: the newest is seed 22, the oldest kept seed 3.
    EXPECT_EQ(ReadRecordingFile(kept.back()).seed, kKeptFlights + 2);
    EXPECT_EQ(ReadRecordingFile(kept.front()).seed, 3u);
    RunResult again = Aloft("--replay '" + kept.back() + "'");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(Kept().size(), kKeptFlights) << "a replay is no new flight";
}

TEST_F(ReplayTest, AnotherVersionWarnsOnceAndABadRecordingIsRefusedInOneLine) {
    RunResult first =
        Aloft("--settings none --scene assets/scenes/glide-test.json --seconds 5 --record '" +
              Out("r.aloftrec") + "' --telemetry '" + Out("a.csv") + "'");
    ASSERT_EQ(first.code, 0) << first.err;
    FlightRecording r = ReadRecordingFile(Out("r.aloftrec"));
    r.program = "Aloft 0.1";
    WriteRecordingFile(Out("old.aloftrec"), r);
    RunResult old =
        Aloft("--replay '" + Out("old.aloftrec") + "' --telemetry '" + Out("b.csv") + "'");
    EXPECT_EQ(old.code, 0) << old.err;
    EXPECT_EQ(std::count(old.err.begin(), old.err.end(), '\n'), 1) << old.err;
    EXPECT_NE(old.err.find("recorded by Aloft 0.1, this is " + std::string(kProgramVersion)),
              std::string::npos)
        << old.err;
    EXPECT_TRUE(ReadFile(Out("a.csv")) == ReadFile(Out("b.csv")));

    const std::string bytes = ReadFile(Out("r.aloftrec"));
    std::string future = bytes;
    future[8] = 9;  // format version 9
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    struct Bad {
        const char* name;
        std::string bytes;
        const char* says;
    } bad[] = {
        {"truncated", bytes.substr(0, bytes.size() - 7), "ends early"},
        {"damaged", flipped, "checksum"},
        {"from the future", future, "format version 9 is newer"},
        {"not one at all", "{\"events\": []}", "does not start as one"},
        {"empty", "", "does not start as one"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const std::string path = Write("bad.aloftrec", b.bytes);
        RunResult r2 = Aloft("--replay '" + path + "' --dump '" + Out("d.json") + "'");
        EXPECT_EQ(r2.code, 2);
        EXPECT_EQ(std::count(r2.err.begin(), r2.err.end(), '\n'), 1) << r2.err;
        EXPECT_EQ(r2.err.rfind("aloft: " + path + ": ", 0), 0u) << r2.err;
        EXPECT_NE(r2.err.find(b.says), std::string::npos) << r2.err;
        EXPECT_FALSE(fs::exists(Out("d.json")));
    }
    // Huge: refused by its size before it is read.
    {
        std::ofstream(Out("huge.aloftrec"), std::ios::binary).seekp(64 << 20) << 'x';
        RunResult r2 = Aloft("--replay '" + Out("huge.aloftrec") + "'");
        EXPECT_EQ(r2.code, 2);
        EXPECT_EQ(std::count(r2.err.begin(), r2.err.end(), '\n'), 1) << r2.err;
        EXPECT_NE(r2.err.find("huge.aloftrec"), std::string::npos) << r2.err;
    }
    // What the recording holds cannot be given again beside it.
    RunResult clash = Aloft("--replay '" + Out("r.aloftrec") + "' --seed 4");
    EXPECT_EQ(clash.code, 2);
    EXPECT_NE(clash.err.find("--seed"), std::string::npos) << clash.err;
}

}  // namespace
}  // namespace aloft
