// Runs the real `aloft` binary headless and checks what a script sees: exit code, standard
// error, the dump and the telemetry.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/support/BinaryRun.h"
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Left unquoted so that it splits into four arguments; the tests that use it add their own flags
// after a leading space.
const char* const kSample =
    "--scene assets/scenes/sample.json --input assets/timelines/sample.json";

using test::ReadFile;

// Splits on '\n' without keeping it. A final newline adds no empty last element, so "a\nb\n" gives
// two lines, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using test::RunResult;

// Fixture for the headless runs. Aloft puts the fixed flags in front of a test's own arguments,
// and Out, from the base, names the files a run writes and the test then reads back.
class HeadlessTest : public test::BinaryRunTest {
protected:
    HeadlessTest() : BinaryRunTest("aloft-headless") {}

    // Settings stay in memory so a test never touches the user's configuration.
    RunResult Aloft(const std::string& args) const {
        // The binary's path is quoted in case it holds a space. `args` is appended as it stands,
        // so callers put their own quotes around paths from Out.
        return Run("'" + std::string(ALOFT_BINARY) + "' --headless --settings none " + args);
    }
};

// Returns the fields of the first component of that type. The pointer leads into `object`, so it
// is valid only as long as the parsed dump it came from.
const Json* FieldsOf(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return &c["fields"];
    // Null tells "no such component" apart from a component whose fields are empty.
    return nullptr;
}

// One long run checked from many sides: summary, object order, the shape of each entry, then the
// state that the timeline and the run-time copies left behind.
TEST_F(HeadlessTest, SampleRunDumpsEveryObjectWithItsState) {
    RunResult r = Aloft(std::string(kSample) + " --frames 120 --dump '" + Out("out.json") + "'");
    // Fatal, because everything below reads what a successful run prints and dumps.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Aloft headless run: assets/scenes/sample.json"), std::string::npos)
        << r.out;
    // No --fps is given: 120 frames in 2.00 s means 60 frames a second by default. 100 fixed steps
    // in the same time are 0.02 s each, so frames and steps do not pair up one to one.
    EXPECT_NE(r.out.find("frames 120, simulated 2.00 s, fixed steps 100"), std::string::npos)
        << r.out;

    // Kept in a local to the end of the test: the references and pointers taken below all lead
    // into it.
    Json dump = ParseJsonFile(Out("out.json"));
    EXPECT_EQ(dump["frame"], 120);
    EXPECT_NEAR(dump["time"].get<double>(), 2.0, 1e-5);
    // Scene order: the file's objects (inactive ones too), then the copies made at run time
    // in the order they were made. Follows assets/scenes/sample.json and its timeline.
    std::vector<std::string> paths;
    for (const Json& o : dump["objects"]) paths.push_back(o["path"]);
    // The first 13 paths are the file's, the last 6 the copies. Bulb_1 is there twice, so a path
    // is not a unique key, and the whole list is compared in order rather than as a set.
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Ground", "Panel", "Recorder", "Beacon", "Beacon/Lamp", "Beacon/Lamp/Bulb",
                         "Tower", "Tower/Lamp", "Tower/Lamp/Bulb", "Factory", "MarkerMaker",
                         "Prototypes", "Prototypes/Ball", "Ball_1", "Marker_0", "Ball_2", "Bulb_1",
                         "Bulb_1", "Ball_3"}));
    // Takes the expected count from the list just checked, so the summary and the dump must agree
    // and only the list needs an edit when the scene changes.
    EXPECT_NE(r.out.find("objects " + std::to_string(paths.size())), std::string::npos) << r.out;

    // Checks the shape of every entry, inactive objects included, before single values are looked
    // at.
    for (const Json& o : dump["objects"]) {
        // Puts the object's path into any failure message from this pass of the loop.
        SCOPED_TRACE(o["path"].get<std::string>());
        EXPECT_TRUE(o["active"].is_boolean());
        for (const char* key : {"position", "rotation", "scale"})
            EXPECT_EQ(o[key].size(), 3u) << key;
        for (const Json& c : o["components"]) EXPECT_TRUE(c["fields"].is_object());
    }
    // Finds an object by path, the first one if several share it. The explicit reference return
    // type matters: without it the lambda would return a copy, and a reference such as `factory`
    // below would point into a destroyed temporary.
    auto object = [&](const std::string& path) -> const Json& {
        for (const Json& o : dump["objects"])
            if (o["path"] == path) return o;
        // Static, so that the reference returned for a missing path outlives the call. The failure
        // is recorded here because the lambda has to return something.
        static const Json kNone;
        ADD_FAILURE() << "no " << path;
        return kNone;
    };

    const Json& beacon = object("Beacon");
    // Spinning must change the rotation alone, so the position is compared exactly.
    EXPECT_EQ(beacon["position"], (Json{0.0, 10.0, 0.0}));
    // 90 °/s, then 180 °/s from the set event at 1 s (frame 60 on): 59 × 1.5° + 61 × 3°.
    EXPECT_EQ((*FieldsOf(beacon, "Spinner"))["degreesPerSecond"], 180.0);
    // 59 × 1.5° is 88.5° and 61 × 3° is 183°, together 271.5°. One frame more or less at the old
    // rate would shift the sum by 1.5°, far outside the tolerance.
    EXPECT_NEAR((*FieldsOf(beacon, "Spinner"))["turnedDegrees"].get<double>(), 271.5, 1e-3);
    // The angle about y can be held against the same number because the total is still below 360°,
    // so wrapping plays no part.
    EXPECT_NEAR(beacon["rotation"][1].get<double>(), 271.5, 1e-3);
    // The Tower has a Spinner of its own with another rate; the change made to the Beacon's must
    // not show up here.
    EXPECT_EQ((*FieldsOf(object("Tower"), "Spinner"))["degreesPerSecond"], 45.0);

    const Json& recorder = object("Recorder");
    const Json& hooks = *FieldsOf(recorder, "HookRecorder");
    // The three counts separate the hooks: load runs once for the whole run, the frame hook once
    // per frame, the physics hook once per fixed step, matching the 120 and 100 of the summary.
    EXPECT_EQ(hooks["loadCount"], 1);
    EXPECT_EQ(hooks["frameCount"], 120);
    EXPECT_EQ(hooks["physicsStepCount"], 100);
    const Json& probe = *FieldsOf(recorder, "InputProbe");
    EXPECT_EQ(probe["keyPressCount"], 1);
    // The literals are floats on purpose. Widened to double, 0.2f is about 0.200000003, so a plain
    // 0.2 would not compare equal to a value held in single precision.
    EXPECT_EQ(probe["acceleration"], (Json{0.2f, 0.0f, -0.98f}));

    // The prototype stays inactive and its load hook never runs, while its copy Ball_1 has loaded
    // exactly once. Together the three checks show that a copy starts its own life and does not
    // wake the original.
    EXPECT_FALSE(object("Prototypes/Ball")["active"]);
    EXPECT_EQ((*FieldsOf(object("Prototypes/Ball"), "HookRecorder"))["loadCount"], 0);
    EXPECT_EQ((*FieldsOf(object("Ball_1"), "HookRecorder"))["loadCount"], 1);
    EXPECT_EQ(object("Marker_0")["tag"], "Marker");
    const Json& factory = *FieldsOf(object("Factory"), "Spawner");
    // An object reference is dumped as {"ref": path}, not as a bare string. The nested braces
    // build that one-key object.
    EXPECT_EQ(factory["prefab"], (Json{{"ref", "Prototypes/Ball"}}));
    // Counts copies made, not copies alive: one of the four has expired by the end.
    EXPECT_EQ(factory["spawnedCount"], 4);
    EXPECT_EQ(factory["expiredCount"], 1);
}

// The check before the run cannot look assets up (the scene is not loaded yet): a mesh and a
// material set by name or described inline pass it and take effect when due.
TEST_F(HeadlessTest, ATimelineSetsAssetFieldsByNameAndInline) {
    // 30 frames are half a second at the default rate. The events must be due within that time, or
    // the dump would still show the scene's own mesh and material.
    RunResult r = Aloft(
        "--scene assets/scenes/sample.json --input tests/fixtures/headless/set_assets.json "
        "--frames 30 --dump '" +
        Out("out.json") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    Json dump = ParseJsonFile(Out("out.json"));
    for (const Json& o : dump["objects"]) {
        if (o["path"] != "Panel") continue;
        const Json* fields = FieldsOf(o, "MeshRenderer");
        // Fatal, since the pointer is dereferenced in the next lines.
        ASSERT_NE(fields, nullptr);
        // Compared as parsed JSON, so spacing in the text does not matter. An inline description
        // comes back as the description, a named asset as its name.
        EXPECT_EQ((*fields)["mesh"], ParseJsonText(R"({"box": [1, 2, 3]})", "expected"));
        EXPECT_EQ((*fields)["material"], "grass");
        // Leaves at the first Panel. Only a dump without one reaches the failure after the loop,
        // so a missing object cannot pass unnoticed.
        return;
    }
    ADD_FAILURE() << "no Panel in the dump";
}

TEST_F(HeadlessTest, SameSceneSeedAndTimelineGiveByteIdenticalOutput) {
    // Each pass is a process of its own, so nothing can carry over from the first to the second.
    // The letter changes only the output file names.
    for (const char* run : {"a", "b"}) {
        RunResult r = Aloft(
            std::string(kSample) + " --frames 150 --seed 7 --watch Beacon --telemetry '" +
            Out(std::string(run) + ".csv") + "' --dump '" + Out(std::string(run) + ".json") + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::string dump = ReadFile(Out("a.json")), csv = ReadFile(Out("a.csv"));
    // Two empty files would also be equal, so both outputs must hold something before the
    // comparison means anything.
    EXPECT_FALSE(dump.empty());
    EXPECT_FALSE(csv.empty());
    // EXPECT_TRUE on == rather than EXPECT_EQ, which would print both whole files on a mismatch.
    EXPECT_TRUE(dump == ReadFile(Out("b.json"))) << "dumps differ";
    EXPECT_TRUE(csv == ReadFile(Out("b.csv"))) << "telemetry differs";
}

TEST_F(HeadlessTest, TheSummaryTellsACrashAndTheRestart) {
    // The default scene with the phone tipped 45 degrees away: a dive into the hills.
    std::ofstream(Out("dive.json"))
        << R"({"events": [{"time": 0.5, "accelerometer": [0, -0.7071, -0.7071]}]})";
    // The stream that wrote the timeline was a temporary, closed at the end of its statement, so
    // the file is complete before the binary opens it.
    RunResult r =
        Aloft("--scene assets/scenes/default.json --seconds 16 --input '" + Out("dive.json") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The pattern starts at the unit after the time, which leaves the exact second of the crash
    // open.
    const size_t crash = r.out.find(" s: crash: hit the ground at ");
    const size_t restart = r.out.find(" s: restart: back at the launch");
    EXPECT_NE(crash, std::string::npos) << r.out;
    EXPECT_NE(restart, std::string::npos) << r.out;
    // Compares the first position of each message. On its own this would hold when the restart is
    // missing, as npos is the largest size_t; the checks above rule that out.
    EXPECT_LT(crash, restart) << r.out;
}

TEST_F(HeadlessTest, TheSummaryTellsAHitOnTheRange) {
    // One missile, fired as the trainer climbs out towards the balloon.
    std::ofstream(Out("fire.json")) << R"({"events": [{"time": 18, "key": "F", "tap": true}]})";
    // The shot comes at 18 s, so a 30 s run leaves the missile 12 s to reach the balloon.
    RunResult r =
        Aloft("--scene assets/scenes/range.json --seconds 30 --input '" + Out("fire.json") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" s: hit: the balloon, by a missile (1 hit)"), std::string::npos) << r.out;
}

TEST_F(HeadlessTest, TelemetryHasTheHeaderAndOneRowPerFrame) {
    // Neither --seconds nor --frames: 10 s, here at 20 frames a second.
    RunResult r =
        Aloft(std::string(kSample) + " --fps 20 --watch Beacon --telemetry '" + Out("t.csv") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(ReadFile(Out("t.csv")));
    // The header and 10 s × 20 = 200 rows. Fatal, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0],
              "time,x,y,z,vx,vy,vz,airspeed,height_agl,vertical_speed,heading,pitch,bank,"
              "ch1,ch2,ch3,ch4,ch5,ch6,wind_x,wind_y,wind_z");
    // Starts at 1 to skip the header. Row i carries the time i / 20: the first row reads 0.05, not
    // 0, and the last 10.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<double> row;
        std::istringstream in(lines[i]);
        // std::stod throws on a cell that does not start with a number, which fails the test.
        for (std::string cell; std::getline(in, cell, ',');) row.push_back(std::stod(cell));
        // 22 matches the header's column count. Checked before the indexing below, where 0 is
        // time, 2 is y, 8 is height_agl and 10 is heading.
        ASSERT_EQ(row.size(), 22u) << lines[i];
        EXPECT_NEAR(row[0], i / 20.0, 1e-5) << lines[i];
        EXPECT_EQ(row[2], 10.0) << "y of the beacon";
        EXPECT_EQ(row[8], 10.0) << "height above ground reads y without a terrain";
        // The heading lies in the half-open range 0 to 360, so a full turn must read 0.
        EXPECT_GE(row[10], 0.0);
        EXPECT_LT(row[10], 360.0);
    }
}

struct BadRun {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* args;
    std::vector<const char*> mentions;  // the file and, for file errors, the JSON path
};

// Adds only the parameter interface, because the fixture class already brings the test base with
// it.
class HeadlessBadInputTest : public HeadlessTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(HeadlessBadInputTest, ExitsWithCode2AndOneLineAndNoDump) {
    const BadRun& b = GetParam();
    // Every case asks for a dump, so that its absence at the end says something even for a run
    // that fails midway.
    RunResult r = Aloft(std::string(b.args) + " --frames 10 --dump '" + Out("out.json") + "'");
    EXPECT_EQ(r.code, 2) << r.err;
    // One newline in all, and the next check finds it at the very end: the message is a single
    // complete line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    for (const char* m : b.mentions)
        EXPECT_NE(r.err.find(m), std::string::npos) << "no '" << m << "' in: " << r.err;
    EXPECT_FALSE(fs::exists(Out("out.json")));
}

// A macro rather than a constant, because adjacent string literals join at compile time: "--scene
// " FIX "missing.json" is one literal.
#define FIX "tests/fixtures/headless/"
INSTANTIATE_TEST_SUITE_P(
    HeadlessCases, HeadlessBadInputTest,
    ::testing::Values(
        BadRun{"MissingScene", "--scene " FIX "missing.json", {FIX "missing.json", "cannot open"}},
        BadRun{"JsonSyntax", "--scene " FIX "syntax.json", {FIX "syntax.json", "line 2, column"}},
        BadRun{"UnknownComponent",
               "--scene " FIX "unknown_component.json",
               {FIX "unknown_component.json", "at /objects/0/components/0/type:", "'Nope'"}},
        BadRun{"UnknownField",
               "--scene " FIX "unknown_field.json",
               {FIX "unknown_field.json", "at /objects/0/components/0/rate:"}},
        BadRun{"WrongType",
               "--scene " FIX "wrong_type.json",
               {FIX "wrong_type.json",
                "at /objects/0/components/0/degreesPerSecond:", "expected a number"}},
        BadRun{"DanglingReference",
               "--scene " FIX "dangling.json",
               {FIX "dangling.json", "at /objects/0/components/0/prefab:", "No/Where"}},
        BadRun{"BadTimeline",
               "--scene assets/scenes/sample.json --input " FIX "bad_timeline.json",
               {FIX "bad_timeline.json", "at /events/0/phase:"}},
        BadRun{"TimelineUnknownField",
               "--scene assets/scenes/sample.json --input " FIX "unknown_event_field.json",
               {FIX "unknown_event_field.json", "at /events/0:", "'speed'"}},
        // A value beyond its bound is refused before the run, naming the event and the field.
        BadRun{"TimelineSetBeyondBound",
               "--scene assets/scenes/sample.json --input " FIX "set_beyond_bound.json",
               {FIX "set_beyond_bound.json", "at /events/1/value:", "Spinner.degreesPerSecond",
                "3e+38 is outside -1000000000..1000000000"}},
        BadRun{"TimelineCallBeyondBound",
               "--scene assets/scenes/sample.json --input " FIX "call_beyond_bound.json",
               {FIX "call_beyond_bound.json", "at /events/1/arg:", "Spinner.SetRate",
                "outside -1000000000..1000000000"}},
        // Found only when the event is due, mid-run: still no dump.
        BadRun{"TimelineMissingObject",
               "--scene assets/scenes/sample.json --input " FIX "missing_object_event.json",
               {FIX "missing_object_event.json", "at /events/0:", "'Nowhere'"}},
        BadRun{"MissingTimeline",
               "--scene assets/scenes/sample.json --input " FIX "missing.json",
               {FIX "missing.json"}},
        BadRun{"UnknownOption", "--scene assets/scenes/sample.json --bogus", {"--bogus"}},
        BadRun{"ZeroFps", "--scene assets/scenes/sample.json --fps 0", {"--fps"}},
        BadRun{"WatchMissingNode",
               "--scene assets/scenes/sample.json --watch Nobody",
               {"'Nobody'", "assets/scenes/sample.json"}}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FIX

// Every number on the command line: refused with exit 2 and the flag named, never wrapped,
// defaulted or run for ever.
TEST_F(HeadlessTest, BadNumbersOnTheCommandLineNameTheFlag) {
    // Many cases sit just past an edge. 1e999 overflows a double to infinity; 1e18 seconds is
    // finite but far more than 1000000000 frames; 18446744073709551616 is 2^64, one above the
    // largest seed.
    const struct {
        const char* args;
        std::vector<const char*> words;
    } cases[] = {
        {"--seconds -1", {"--seconds", "above 0", "'-1'"}},
        {"--seconds 0", {"--seconds", "above 0"}},
        {"--seconds nan", {"--seconds", "'nan'"}},
        {"--seconds inf", {"--seconds", "finite"}},
        {"--seconds 1e999", {"--seconds", "finite"}},
        {"--seconds 10s", {"--seconds", "'10s'"}},
        {"--seconds 1e18", {"--seconds", "1000000000 frames"}},
        {"--frames -1", {"--frames", "whole number 0..1000000000"}},
        {"--frames 99999999999999999999", {"--frames", "0..1000000000"}},
        {"--frames 2.5", {"--frames", "'2.5'"}},
        {"--fps 0", {"--fps", "1..10000"}},
        {"--fps 1e3", {"--fps", "'1e3'"}},
        {"--seed -1", {"--seed", "0..18446744073709551615", "'-1'"}},
        {"--seed 18446744073709551616", {"--seed", "0..18446744073709551615"}},
        {"--seed 0x10", {"--seed", "'0x10'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Aloft(std::string("--scene assets/scenes/sample.json ") + c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const char* w : c.words) EXPECT_NE(r.err.find(w), std::string::npos) << r.err;
        // Nothing on standard output: the number is refused before the run prints its first line.
        EXPECT_EQ(r.out, "");
    }
    // The largest seed is a seed.
    EXPECT_EQ(
        Aloft("--scene assets/scenes/sample.json --frames 1 --seed 18446744073709551615").code, 0);
}

// Directories and FIFOs given as files say so, by name, instead of a JSON syntax error or a
// read that never returns.
TEST_F(HeadlessTest, DirectoriesAndFifosAreRefusedByName) {
    const std::string fifo = Out("fifo.json");
    // Readable and writable by the owner, so a refusal is about the kind of file and not its
    // permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string args;
        std::string words;
    } cases[] = {
        {"--scene assets/scenes", "assets/scenes: is a directory"},
        {"--scene '" + fifo + "'", "is not a regular file (a FIFO)"},
        {"--scene assets/scenes/sample.json --input assets/timelines", "is a directory"},
        {"--scene assets/scenes/sample.json --bindings assets", "is a directory"},
    };
    // The four cases cover scene, timeline and bindings, each of which must name the problem in
    // one line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Aloft(c.args + " --frames 1");
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
}

// Every output alike: a FIFO is refused before the run (it would block until a reader came),
// an empty path is refused rather than read as "not given", and a failing write is exit 2.
// /dev/null discards and is taken.
TEST_F(HeadlessTest, OutputsRefuseFifosEmptyPathsAndFailedWrites) {
    const std::string fifo = Out("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Given in every run, so that the command lines differ only in the output flag and its path.
    const char* const watch = "--watch Beacon ";
    for (const char* flag : {"--dump", "--telemetry", "--audio-out"}) {
        // Built anew for each flag, because the expected words contain the flag itself.
        const struct {
            std::string path;
            int code;
            std::vector<std::string> words;
        } cases[] = {
            {"'" + fifo + "'", 2, {flag, "out.fifo: is not a regular file (a FIFO)"}},
            {"''", 2, {flag, "expected a file path"}},
            {"/dev/full", 2, {"cannot write", "/dev/full"}},
            {"'" + dir_.string() + "'", 2, {flag, "is a directory"}},
            {"/dev/null", 0, {}},
        };
        for (const auto& c : cases) {
            // The paths carry their own quotes where needed: '' reaches the program as an empty
            // argument instead of vanishing from the command line.
            const std::string args = std::string("--scene assets/scenes/sample.json ") + watch +
                                     "--frames 30 " + flag + " " + c.path;
            SCOPED_TRACE(args);
            RunResult r = Aloft(args);
            EXPECT_EQ(r.code, c.code) << r.err;
            // Success must also be silent on standard error, and has no message to look for, so
            // the checks below are skipped.
            if (c.code == 0) {
                EXPECT_EQ(r.err, "");
                continue;
            }
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            for (const std::string& w : c.words)
                EXPECT_NE(r.err.find(w), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace aloft
