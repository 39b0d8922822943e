/*
 * Replays JSON timelines into an Input and checks what game code would see at given times. Loading
 * checks the events against the bindings and sorts them by time; Rig then polls the script once
 * per frame, between BeginFrame and EndEvents, and whatever has come due is applied to the Input.
 * Calls and field changes aimed at scene nodes take another way: they wait in the script until
 * TakeDueSceneEvents hands them out. A timeline that cannot be read must end in a LoadError that
 * names the file, the path and what was expected.
 */
#include "platform/devices/ScriptedInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"

namespace aloft {
namespace {

std::string Fixture(const char* name) {
    return std::string(ALOFT_SOURCE_DIR) + "/tests/fixtures/input/" + name;
}

// These are the shipped bindings, not test data. Several expected numbers below rest on them, such
// as the stick dead zone and the pointer scale of 0.1, so a change to the asset can fail tests
// here.
InputBindings Bindings() {
    return InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json");
}

// An Input driven by a timeline the way the engine drives it.
struct Rig {
    // The Input gets the same bindings that FromText and the tests pass to the loader, so the axis
    // names known at load are also the ones bound at run time.
    explicit Rig(ScriptedInput s) : script(std::move(s)) { input.SetBindings(Bindings()); }
    // Poll must come after BeginFrame, which ends the previous frame's edges, and before
    // EndEvents, which computes the axes from the events. The time places the frame on the
    // timeline, while dt only sets how far key ramps move; the two need not agree, and many tests
    // jump by whole seconds with dt left at 0.1.
    void Frame(double time, float dt = 0.1f) {
        input.BeginFrame();
        script.Poll(input, time);
        input.EndEvents(dt);
    }
    Input input;
    ScriptedInput script;
};

Rig FromText(const std::string& json) {
    return Rig(ScriptedInput::FromText(json, "inline.json", Bindings()));
}

// Among events of equal time the later line wins: 0.2 is followed by 0.7, and the key's up by its
// down. The event for 1.0 stands first in the text but must wait for its time.
TEST(ScriptedInput, EqualTimesKeepFileOrderAndLaterLinesMaySortEarlier) {
    Rig rig = FromText(R"({"events": [
        {"time": 1.0, "axis": "Vertical", "value": 0.9},
        {"time": 0.5, "axis": "Vertical", "value": 0.2},
        {"time": 0.5, "axis": "Vertical", "value": 0.7},
        {"time": 0.5, "key": "R", "down": false},
        {"time": 0.5, "key": "R", "down": true}]})");
    rig.Frame(0.4);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Vertical"), 0.0f);
    rig.Frame(0.5);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Vertical"), 0.7f);
    EXPECT_TRUE(rig.input.GetKey("R"));  // the up came first and had nothing to release
    rig.Frame(1.0);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Vertical"), 0.9f);
}

TEST(ScriptedInput, ManyEqualTimesKeepFileOrder) {
    // Past the size where a plain sort happens to keep order.
    std::string events = R"({"time": 2, "axis": "Vertical", "value": -1})";
    // The values rise in file order from 1/40 to 40/40. Only if the last line is applied last does
    // the axis read 1. The event for time 2 comes first in the text, so the list does need
    // sorting.
    for (int i = 1; i <= 40; ++i)
        events += R"(, {"time": 1, "axis": "Vertical", "value": )" + std::to_string(i / 40.0) + "}";
    Rig rig = FromText(R"({"events": [)" + events + "]}");
    rig.Frame(1.0);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Vertical"), 1.0f);
}

// One poll at 3.0 covers the events from 0.5 to 2.0. The press and release of Space fall into the
// same frame, so both edges show while the key is not held; Tab, due at 9.0, stays untouched.
TEST(ScriptedInput, AFrameThatSkipsPastSeveralEventsAppliesThemAll) {
    Rig rig = FromText(R"({"events": [
        {"time": 0.5, "key": "Space", "down": true},
        {"time": 0.7, "key": "Space", "down": false},
        {"time": 1.0, "controller": "leftx", "value": -0.55},
        {"time": 2.0, "accelerometer": [0.1, 0, -0.99]},
        {"time": 9.0, "key": "Tab", "down": true}]})");
    rig.Frame(0.0);
    rig.Frame(3.0);
    EXPECT_TRUE(rig.input.GetKeyDown("Space"));
    EXPECT_TRUE(rig.input.GetKeyUp("Space"));
    EXPECT_FALSE(rig.input.GetKey("Space"));
    // The stick value passes through the binding like a real one: (0.55 - 0.1) / 0.9 = 0.5, with
    // the sign kept.
    EXPECT_NEAR(rig.input.GetAxis("Horizontal"), -0.5f,
                1e-6f);  // dead zone 0.1 in the shipped bindings
    EXPECT_EQ(rig.input.acceleration(), Vec3(0.1f, 0.0f, -0.99f));
    EXPECT_FALSE(rig.input.GetKey("Tab"));
}

// Thirty additions of 1/60 need not give exactly 0.5 in binary floating point. The key must still
// go down on frame 30, not one frame early or late, so the comparison with the event time has to
// bear a tiny rounding error.
TEST(ScriptedInput, AccumulatedFrameClockReachesEventOnItsFrame) {
    Rig rig = FromText(R"({"events": [{"time": 0.5, "key": "A", "down": true}]})");
    double t = 0.0;
    for (int frame = 1; frame <= 30; ++frame) {
        t += 1.0 / 60.0;
        rig.Frame(t);
        EXPECT_EQ(rig.input.GetKey("A"), frame == 30) << "frame " << frame;
    }
}

// From 1.0 to 2.9 the expected values fall by 0.75 a second: 0.5 - 0.75 = -0.25 at 2.0, and 0.5 -
// 0.75 * 1.5 = -0.625 at 2.5. At 3.0 the axis jumps to 1 without a ramp, as the release hands it
// back to its binding.
TEST(ScriptedInput, RampsProgressEveryFrameAndReleaseRestoresTheKeys) {
    Rig rig(ScriptedInput::FromFile(Fixture("ramp.json"), Bindings()));
    struct Step {
        double time;
        float expected;
    };
    for (Step s : {Step{0.0, 0.5f}, Step{1.0, 0.5f}, Step{2.0, -0.25f}, Step{2.5, -0.625f},
                   Step{2.9, -0.925f}, Step{3.0, 1.0f}}) {
        rig.Frame(s.time);
        EXPECT_NEAR(rig.input.GetAxis("Horizontal"), s.expected, 1e-6f) << "t = " << s.time;
    }
}

TEST(ScriptedInput, RampStartsFromTheBoundValueOrARunningRamp) {
    Rig rig = FromText(R"({"events": [
        {"time": 0.0, "key": "W", "down": true},
        {"time": 1.0, "axis": "Vertical", "value": 0, "ramp": 1.0},
        {"time": 1.5, "axis": "Vertical", "value": 1, "ramp": 1.0}]})");
    rig.Frame(0.0);
    // This frame falls between the two ramps' start times. The first ramp has run for a quarter of
    // its second, so the value is 1 - 0.25 = 0.75.
    rig.Frame(1.25);
    EXPECT_NEAR(rig.input.GetAxis("Vertical"), 0.75f, 1e-6f);  // from W's 1 down to 0
    // The second ramp starts where the first stood at 1.5 s (0.5), whatever the frame times were.
    rig.Frame(2.0);
    // Half of the second ramp is done: 0.5 + (1 - 0.5) * 0.5 = 0.75. Starting from the 0.75 seen
    // in the last frame instead would give 0.875.
    EXPECT_NEAR(rig.input.GetAxis("Vertical"), 0.75f, 1e-6f);
}

// A tap is one event in the file but two in the Input. The release follows at the next poll,
// however far away that is, so the key is held for exactly one frame and game code gets to see it
// down.
TEST(ScriptedInput, TapIsDownOneFrameAndUpTheNext) {
    Rig rig = FromText(R"({"events": [{"time": 1.0, "key": "Tab", "tap": true}]})");
    rig.Frame(1.0);
    EXPECT_TRUE(rig.input.GetKeyDown("Tab"));
    EXPECT_TRUE(rig.input.GetKey("Tab"));
    rig.Frame(1.1);
    EXPECT_TRUE(rig.input.GetKeyUp("Tab"));
    EXPECT_FALSE(rig.input.GetKey("Tab"));
    rig.Frame(1.2);
    EXPECT_FALSE(rig.input.GetKeyUp("Tab"));
}

// The expected move of (10, -10) is measured from the touch-down point (100, 200). At 0.3 one
// finger ends while another begins, so both are listed in that frame.
TEST(ScriptedInput, TouchSequenceGoesThroughEveryPhase) {
    using P = Input::TouchPhase;
    Rig rig(ScriptedInput::FromFile(Fixture("touches.json"), Bindings()));
    const Input& in = rig.input;
    rig.Frame(0.0);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, P::Began);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(100, 200));
    rig.Frame(0.1);
    EXPECT_EQ(in.GetTouch(0).phase, P::Stationary);
    rig.Frame(0.2);
    EXPECT_EQ(in.GetTouch(0).phase, P::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(10, -10));
    rig.Frame(0.3);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, P::Ended);
    EXPECT_EQ(in.GetTouch(0).position, Vec2(120, 180));
    EXPECT_EQ(in.GetTouch(1).phase, P::Began);
    // The ended finger has left the list, which moves finger 1 from index 1 to index 0. An index
    // is thus good for one frame only; the fingerId is what stays with a touch.
    rig.Frame(0.4);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    EXPECT_EQ(in.GetTouch(0).phase, P::Canceled);
    rig.Frame(0.5);
    EXPECT_EQ(in.touchCount(), 0);
}

// The first event only places the pointer. The next one moves it by (10, -5), which at the shipped
// scale of 0.1 reads as 1.0 and -0.5. The last repeats the position, so the button is released
// without any mouse movement.
TEST(ScriptedInput, PointerMovesDriveMouseAxesAndButton) {
    Rig rig = FromText(R"({"events": [
        {"time": 0.0, "pointer": [640, 360]},
        {"time": 0.1, "pointer": [650, 355], "button": true},
        {"time": 0.2, "pointer": [650, 355], "button": false}]})");
    rig.Frame(0.0);
    rig.Frame(0.1);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Mouse Y"), -0.5f);
    EXPECT_TRUE(rig.input.pointerPressedThisFrame());
    rig.Frame(0.2);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Mouse X"), 0.0f);
    EXPECT_TRUE(rig.input.pointerReleasedThisFrame());
}

// Scene events are sorted by time as well, so Restart at 1.0 comes before the two at 3.0, which
// keep their order in the file. Each is handed out once: a later call returns only what has come
// due since.
TEST(ScriptedInput, SceneEventsAreCheckedAndHandedOutOnceInOrder) {
    ScriptedInput script = ScriptedInput::FromText(R"({"events": [
        {"time": 3.0, "call": "Menu", "component": "GameMan", "operation": "SetTimeScale", "arg": 2},
        {"time": 1.0, "call": "Menu", "component": "GameMan", "operation": "Restart"},
        {"time": 3.0, "set": "HUD/Throttle", "component": "Slider", "field": "value", "value": 0.5}]})",
                                                   "scene.json", Bindings());
    using K = ScriptedInput::SceneEvent::Kind;
    ASSERT_EQ(script.sceneEvents().size(), 3u);
    EXPECT_EQ(script.sceneEvents()[0].member, "Restart");
    // An operation called without "arg" carries a null value, so the caller can tell it from one
    // with an argument.
    EXPECT_TRUE(script.sceneEvents()[0].value.is_null());

    // An event is due at its own time, not just after it.
    EXPECT_EQ(script.TakeDueSceneEvents(1.0).size(), 1u);
    EXPECT_TRUE(script.TakeDueSceneEvents(2.9).empty());
    auto due = script.TakeDueSceneEvents(5.0);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].kind, K::Call);
    EXPECT_EQ(due[0].value, Json(2));
    // The path keeps the event's index in the file, here 0, although sorting moved it behind
    // Restart. An error raised when the event is carried out can thus still point at the right
    // line.
    EXPECT_EQ(due[0].jsonPath, "/events/0");
    EXPECT_EQ(due[1].kind, K::Set);
    EXPECT_EQ(due[1].path, "HUD/Throttle");
    EXPECT_EQ(due[1].component, "Slider");
    EXPECT_EQ(due[1].member, "value");
    EXPECT_EQ(due[1].value, Json(0.5));
    // The file name travels with the event, because it may be carried out long after loading has
    // finished.
    EXPECT_EQ(due[1].file, "scene.json");
    EXPECT_TRUE(script.TakeDueSceneEvents(9.0).empty());
}

TEST(ScriptedInput, AxesMissingFromTheBindingsWarnOnceAtLoad) {
    // Has to start before FromText, since the warning is given while loading.
    Log::Capture log;
    Rig rig = FromText(R"({"events": [
        {"time": 0, "axis": "Channel_9", "value": 0.4},
        {"time": 1, "axis": "Channel_9", "release": true},
        {"time": 0, "axis": "Horizontal", "value": 0.4},
        {"time": 0, "axis": "Mouse X", "value": 3}]})");
    // Two events name Channel_9 but it is reported once. Horizontal is bound and Mouse X is a
    // pointer axis, so neither is reported.
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.Contains("Channel_9"));
    rig.Frame(0.0);
    // The missing binding is no error: the scripted value acts as an override, which makes the
    // axis exist.
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Channel_9"), 0.4f);
    EXPECT_FLOAT_EQ(rig.input.GetAxis("Mouse X"), 3.0f);  // pointer axes are not clamped
}

// Loads the first json block of the documentation, so an example that no longer fits the format
// fails here. If the document cannot be opened, the text is empty and the search for the opening
// fence fails the test.
TEST(ScriptedInput, DocumentedExampleLoads) {
    std::ifstream in(std::string(ALOFT_SOURCE_DIR) + "/docs/timeline.md");
    std::stringstream text;
    text << in.rdbuf();
    std::string doc = text.str();
    size_t start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // Steps over the fence itself: three backticks, "json" and the newline make 8 characters.
    start += 8;
    // The second argument of substr is a length, so the start is subtracted from the position of
    // the closing fence.
    std::string json = doc.substr(start, doc.find("```", start) - start);
    ScriptedInput script = ScriptedInput::FromText(json, "docs/timeline.md", Bindings());
    EXPECT_FALSE(script.sceneEvents().empty());
}

// A wrong value or an unknown field is reported at the field, while a missing field, or a clash
// between fields, is reported at the event. The last case puts a good event before the bad one to
// show that the index counts up.
TEST(ScriptedInput, BadTimelinesNameThePathAndWhatWasExpected) {
    struct Case {
        const char*
            events;  // the text inside "events": [...], or a whole document if it starts with '!'
        const char* path;
        const char* expected;
    };
    // The two out-of-range rows meet different limits. 1e39 fits a double but exceeds the largest
    // float, about 3.4e38, while -1e999 does not fit a double either, so each has its own message.
    const Case cases[] = {
        {"!{}", "", "missing field \"events\""},
        {"![]", "", "timeline object"},
        {R"(!{"events": {}})", "/events", "an array"},
        {R"(!{"events": [], "loop": true})", "/loop", "unknown field"},
        {"5", "/events/0", "an event"},
        {R"({"time": 0})", "/events/0", "one of: axis, key"},
        {R"({"time": 0, "axis": "Horizontal", "key": "A"})", "/events/0",
         "both \"axis\" and \"key\""},
        {R"({"axis": "Horizontal", "value": 1})", "/events/0", "missing field \"time\""},
        {R"({"time": -1, "axis": "Horizontal", "value": 1})", "/events/0/time", "0 or more"},
        {R"({"time": "0", "axis": "Horizontal", "value": 1})", "/events/0/time",
         "a time in seconds"},
        {R"({"time": 0, "axis": 3, "value": 1})", "/events/0/axis", "an axis name"},
        {R"({"time": 0, "axis": "Horizontal"})", "/events/0", "missing field \"value\""},
        {R"({"time": 0, "axis": "Horizontal", "value": "1"})", "/events/0/value", "an axis value"},
        // Beyond float range a value became infinity, then NaN on the surfaces.
        {R"({"time": 0, "axis": "Horizontal", "value": 1e39})", "/events/0/value",
         "beyond the range of a float"},
        {R"({"time": 0, "axis": "Horizontal", "value": -1e999})", "/events/0/value",
         "beyond the range of a double"},
        {R"({"time": 0, "axis": "Horizontal", "value": 1, "ramp": -2})", "/events/0/ramp",
         "0 or more"},
        {R"({"time": 0, "axis": "Horizontal", "release": false})", "/events/0/release",
         "expected true"},
        {R"({"time": 0, "axis": "Horizontal", "release": true, "value": 1})", "/events/0/release",
         "no value"},
        {R"({"time": 0, "axis": "Horizontal", "value": 1, "speed": 1})", "/events/0/speed",
         "unknown field"},
        {R"({"time": 0, "key": "Spcae", "down": true})", "/events/0/key", "unknown key \"Spcae\""},
        {R"({"time": 0, "key": "A"})", "/events/0", "exactly one of"},
        {R"({"time": 0, "key": "A", "down": true, "tap": true})", "/events/0", "exactly one of"},
        {R"({"time": 0, "key": "A", "down": "yes"})", "/events/0/down", "true or false"},
        {R"({"time": 0, "key": "A", "tap": false})", "/events/0/tap", "expected true"},
        {R"({"time": 0, "controller": "leftz", "value": 0})", "/events/0/controller",
         "one of leftx"},
        {R"({"time": 0, "controller": "leftx", "value": 1.5})", "/events/0/value", "-1 to 1"},
        {R"({"time": 0, "controller": "lefttrigger", "value": -0.5})", "/events/0/value", "0 to 1"},
        {R"({"time": 0, "touch": -1, "phase": "down", "position": [0, 0]})", "/events/0/touch",
         "finger id"},
        {R"({"time": 0, "touch": 1.5, "phase": "down", "position": [0, 0]})", "/events/0/touch",
         "finger id"},
        {R"({"time": 0, "touch": 0, "phase": "press", "position": [0, 0]})", "/events/0/phase",
         "one of down, move, up, cancel"},
        {R"({"time": 0, "touch": 0, "phase": "down"})", "/events/0", "missing field \"position\""},
        {R"({"time": 0, "touch": 0, "phase": "move", "position": [1]})", "/events/0/position",
         "[x, y]"},
        {R"({"time": 0, "touch": 0, "phase": "cancel", "position": [1, 2]})", "/events/0/position",
         "no position"},
        {R"({"time": 0, "pointer": [1, 2, 3]})", "/events/0/pointer", "[x, y]"},
        {R"({"time": 0, "pointer": [1, 2], "button": 1})", "/events/0/button", "true or false"},
        {R"({"time": 0, "accelerometer": [0, "0", -1]})", "/events/0/accelerometer", "[x, y, z]"},
        {R"({"time": 0, "set": "HUD", "component": "Slider", "field": "value"})", "/events/0",
         "missing field \"value\""},
        {R"({"time": 0, "set": "HUD", "component": 3, "field": "value", "value": 1})",
         "/events/0/component", "a component type"},
        {R"({"time": 0, "set": "", "component": "Slider", "field": "value", "value": 1})",
         "/events/0/set", "a node path"},
        {R"({"time": 0, "set": "HUD", "component": "Slider", "operation": "x", "value": 1})",
         "/events/0/operation", "unknown field"},
        {R"({"time": 0, "call": "Menu", "component": "GameMan"})", "/events/0",
         "missing field \"operation\""},
        {R"({"time": 0, "call": "Menu", "component": "GameMan", "operation": "Go", "value": 1})",
         "/events/0/value", "unknown field"},
        {R"({"time": 0, "key": "A", "down": true}, {"time": 1, "touch": 0, "phase": "lift", "position": [0, 0]})",
         "/events/1/phase", "one of down, move, up, cancel"},
    };
    for (const Case& c : cases) {
        // A leading '!' marks a whole document and is cut off before parsing. Any other text is
        // wrapped in an events array, which is why its paths start with /events/0.
        std::string text = c.events[0] == '!' ? std::string(c.events + 1)
                                              : std::string(R"({"events": [)") + c.events + "]}";
        try {
            // The result is not kept, as only the exception matters. A case that loads without one
            // is noted as a failure and the loop goes on.
            ScriptedInput::FromText(text, "bad.json", Bindings());
            ADD_FAILURE() << "no LoadError for " << text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), "bad.json") << text;
            EXPECT_EQ(e.jsonPath(), c.path) << text;
            EXPECT_NE(e.message().find(c.expected), std::string::npos)
                << text << " -> " << e.what();
        }
    }
}

// A file that cannot be opened is reported by the same exception type as bad content, so callers
// need only one handler.
TEST(ScriptedInput, MissingFileIsALoadError) {
    EXPECT_THROW(ScriptedInput::FromFile(Fixture("none.json"), Bindings()), LoadError);
}

}  // namespace
}  // namespace aloft
