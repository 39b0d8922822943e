/*
 * Loads axis bindings from the shipped asset and from inline JSON and compares the parsed fields
 * with the expected ones. Parsing brings key and controller names into one canonical spelling, and
 * axes are then looked up by name through a pointer, which the tests assert before they read it.
 * Bad input must surface as a LoadError that carries the file name, a JSON path and a message
 * saying what was expected.
 */
#include "platform/devices/InputBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/LoadError.h"

namespace aloft {
namespace {

using Keys = std::vector<std::string>;

// Key lists are compared as vectors, so their order in bindings.json counts too: swapping "D" and
// "Right" there would fail this test.
TEST(InputBindings, ShippedFileBindsArrowsWasdAndLeftStick) {
    InputBindings b =
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json");
    const InputBindings::Axis* h = b.FindAxis("Horizontal");
    const InputBindings::Axis* v = b.FindAxis("Vertical");
    // The fatal ASSERT form ends the test here, because the lines below dereference both pointers.
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(h->positive, (Keys{"D", "Right"}));
    EXPECT_EQ(h->negative, (Keys{"A", "Left"}));
    EXPECT_EQ(h->controllerAxis, "leftx");
    EXPECT_EQ(v->positive, (Keys{"W", "Up"}));
    EXPECT_EQ(v->controllerAxis, "lefty");
    EXPECT_FLOAT_EQ(b.pointerScale(), 0.1f);
}

// Mode 2: right stick and arrows fly ailerons and elevator, left stick and W/S, Z/X throttle
// and rudder; the tilt stand-in and the HUD sliders answer the same sticks and keys.
TEST(InputBindings, ShippedFileBindsEveryChannelTheWayRcPilotsFly) {
    InputBindings b =
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json");
    // An empty stick means that the axis must have no controller axis, and empty key lists that it
    // must have no keys. The Channel_ rows are therefore stick only and the KeyChannel_ rows keys
    // only, while the last four rows expect both on one axis.
    const struct {
        const char* axis;
        const char* stick;
        Keys positive, negative;
    } cases[] = {
        {"Channel_1", "rightx", {}, {}},
        {"Channel_2", "righty", {}, {}},
        {"Channel_3", "lefty", {}, {}},
        {"Channel_4", "leftx", {}, {}},
        {"Channel_5", "righttrigger", {}, {}},
        {"Channel_6", "lefttrigger", {}, {}},
        {"KeyChannel_1", "", {"Right"}, {"Left"}},
        {"KeyChannel_2", "", {"Up"}, {"Down"}},
        {"KeyChannel_3", "", {"W"}, {"S"}},
        {"KeyChannel_4", "", {"X"}, {"Z"}},
        {"KeyChannel_5", "", {"E"}, {"Q"}},
        {"KeyChannel_6", "", {"C"}, {"V"}},
        {"TiltRoll", "rightx", {"Right"}, {"Left"}},
        {"TiltPitch", "righty", {"Up"}, {"Down"}},
        {"Throttle", "lefty", {"W"}, {"S"}},
        {"Rudder", "leftx", {"X"}, {"Z"}},
    };
    for (const auto& c : cases) {
        // Adds the axis name to any failure below, which would otherwise show the same source line
        // for each row.
        SCOPED_TRACE(c.axis);
        const InputBindings::Axis* a = b.FindAxis(c.axis);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->controllerAxis, c.stick);
        EXPECT_EQ(a->positive, c.positive);
        EXPECT_EQ(a->negative, c.negative);
    }
}

// The spellings in the text differ from the expected ones on purpose: "pageup" must come back as
// "PageUp", "pad dpaddown" as "Pad DpadDown" and "LeftY" as "lefty". The numbers differ from the
// defaults tested elsewhere, so a field that was skipped would show.
TEST(InputBindings, ReadsEveryFieldAndCanonicalisesNames) {
    InputBindings b = InputBindings::FromText(R"({
        // comments are allowed
        "axes": {
          "Throttle": { "positive": ["pageup"], "negative": ["PAGEDOWN", "pad dpaddown"],
                        "controller": {"axis": "LeftY", "invert": true},
                        "deadZone": 0.2, "keyRate": 2.0, "snap": true },
          "Channel_5": {}
        },
        "pointer": {"scale": 0.25} })",
                                              "inline.json");
    const InputBindings::Axis* t = b.FindAxis("Throttle");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->positive, (Keys{"PageUp"}));
    EXPECT_EQ(t->negative, (Keys{"PageDown", "Pad DpadDown"}));
    EXPECT_EQ(t->controllerAxis, "lefty");
    EXPECT_TRUE(t->invert);
    EXPECT_FLOAT_EQ(t->deadZone, 0.2f);
    EXPECT_FLOAT_EQ(t->keyRate, 2.0f);
    EXPECT_TRUE(t->snap);
    // An empty object still creates an axis. It has no keys, no controller axis and a dead zone of
    // 0, which is different from an axis that is absent.
    const InputBindings::Axis* empty = b.FindAxis("Channel_5");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->positive.empty());
    EXPECT_TRUE(empty->controllerAxis.empty());
    EXPECT_FLOAT_EQ(empty->deadZone, 0.0f);
    EXPECT_FLOAT_EQ(b.pointerScale(), 0.25f);
}

TEST(InputBindings, EmptyDocumentHasDefaultPointerScale) {
    InputBindings b = InputBindings::FromText("{}", "inline.json");
    EXPECT_TRUE(b.axes().empty());
    EXPECT_FLOAT_EQ(b.pointerScale(), InputBindings::kDefaultPointerScale);
}

// The path is a JSON pointer to the place at fault. A wrong value or an unknown field is reported
// at the field itself, a missing field at the object that lacks it, and an empty path stands for
// the whole document, as with a syntax error. A slash inside a name is escaped, so the axis "a/b"
// appears as a~1b.
TEST(InputBindings, BadFilesNameThePathAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* path;
        const char* expected;  // part of the message
    };
    // A dead zone must be at least 0 and below 1. Stick values are rescaled by dividing by 1 -
    // deadZone, so a value of 1 would divide by zero. A keyRate written as 0 is refused as well,
    // since a ramp at that rate would not move.
    const Case cases[] = {
        {"[1]", "", "bindings document"},
        {R"({"axis": {}})", "/axis", "unknown field"},
        {R"({"axes": []})", "/axes", "an object"},
        {R"({"axes": {"H": 1}})", "/axes/H", "an axis binding"},
        {R"({"axes": {"H": {"sensitivity": 3}}})", "/axes/H/sensitivity", "deadZone, keyRate"},
        {R"({"axes": {"H": {"positive": "D"}}})", "/axes/H/positive", "an array of key names"},
        {R"({"axes": {"H": {"positive": ["D", 4]}}})", "/axes/H/positive/1", "a key name"},
        {R"({"axes": {"H": {"negative": ["D", "Spcae"]}}})", "/axes/H/negative/1",
         "unknown key \"Spcae\""},
        {R"({"axes": {"H": {"controller": "leftx"}}})", "/axes/H/controller", "an object"},
        {R"({"axes": {"H": {"controller": {}}}})", "/axes/H/controller", "missing field \"axis\""},
        {R"({"axes": {"H": {"controller": {"axis": "leftz"}}}})", "/axes/H/controller/axis",
         "one of leftx, lefty"},
        {R"({"axes": {"H": {"controller": {"axis": "leftx", "invert": 1}}}})",
         "/axes/H/controller/invert", "true or false"},
        {R"({"axes": {"H": {"controller": {"axis": "leftx", "scale": 2}}}})",
         "/axes/H/controller/scale", "unknown field"},
        {R"({"axes": {"H": {"deadZone": "0.1"}}})", "/axes/H/deadZone", "a number"},
        {R"({"axes": {"H": {"deadZone": 1}}})", "/axes/H/deadZone", "dead zone"},
        {R"({"axes": {"H": {"deadZone": -0.1}}})", "/axes/H/deadZone", "dead zone"},
        {R"({"axes": {"H": {"keyRate": 0}}})", "/axes/H/keyRate", "above 0"},
        {R"({"axes": {"H": {"snap": "no"}}})", "/axes/H/snap", "true or false"},
        {R"({"axes": {"Mouse X": {}}})", "/axes/Mouse X", "pointer axis"},
        {R"({"axes": {"a/b": {"deadZone": 2}}})", "/axes/a~1b/deadZone", "dead zone"},
        {R"({"pointer": 0.1})", "/pointer", "an object"},
        {R"({"pointer": {"scale": "big"}})", "/pointer/scale", "a number"},
        {R"({"pointer": {"speed": 1}})", "/pointer/speed", "unknown field"},
        {R"({"axes": {)", "", "syntax error"},
    };
    for (const Case& c : cases) {
        try {
            InputBindings::FromText(c.json, "bad.json");
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "no LoadError for " << c.json;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), "bad.json") << c.json;
            EXPECT_EQ(e.jsonPath(), c.path) << c.json;
            // Only a part of the message is required, which leaves the rest of its wording free to
            // change.
            EXPECT_NE(e.message().find(c.expected), std::string::npos)
                << c.json << " -> " << e.what();
        }
    }
}

TEST(InputBindings, MissingFileIsALoadError) {
    EXPECT_THROW(
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/tests/fixtures/input/none.json"),
        LoadError);
}

}  // namespace
}  // namespace aloft
