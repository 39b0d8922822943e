/*
 * Notifications written in a control's JSON are driven end to end here, from loading a scene to
 * the call arriving on another object's component. A fixture loads the controls under HUD with a
 * probe beside them, a test changes a control's value or clicks it, and the probe's list of call
 * strings shows which operations ran, in what order and with what converted argument. Bindings
 * that cannot work must stop the load with a LoadError that locates them. Trouble that arises
 * later, such as a destroyed target or a value out of range, is expected in the log while the
 * control keeps working.
 */
#include "platform/ui/UiBinding.h"

#include <gtest/gtest.h>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

using Calls = std::vector<std::string>;

// Handed to LoadUi as a second argument, which puts it at the scene's root: bindings and lookups
// say "Probe", while the controls are found under "HUD/".
const char* const kProbe = R"({"name": "Probe", "components": [{"type": "UiTestProbe"}]})";

TEST(UiBinding, TheControlsValueReachesOperationsOfEveryArgumentKind) {
    test::UiFixture f;
    // The slider's minValue of -1 lets the later -0.4 arrive unclamped. The toggle writes its
    // target as a "ref" object and the others as a plain path, so both spellings are covered.
    f.LoadUi(
        R"({"name": "S", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -1,
                 "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetFloat"},
                                    {"target": "Probe", "component": "UiTestProbe", "call": "SetInt"},
                                    {"target": "Probe", "component": "UiTestProbe", "call": "SetBool"},
                                    {"target": "Probe", "component": "UiTestProbe", "call": "Ping"},
                                    {"target": "Probe", "component": "UiTestProbe", "call": "SetName", "arg": "fixed"}]}]},
                {"name": "T", "components": [{"type": "Toggle",
                 "onValueChanged": [{"target": {"ref": "Probe"}, "component": "UiTestProbe", "call": "SetFloat"}]}]},
                {"name": "D", "components": [{"type": "Dropdown", "options": ["a", "b", "c"],
                 "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetBool"}]}]},
                {"name": "B", "components": [{"type": "Button",
                 "onClick": [{"target": "Probe", "component": "UiTestProbe", "call": "SetInt", "arg": 7}]}]})",
        kProbe);
    auto& probe = f.Get<UiTestProbe>("Probe");
    auto& slider = f.Get<Slider>("HUD/S");
    std::vector<float> heard;
    // The listener writes into the probe's own list, so one comparison also fixes the order:
    // bindings as authored, then listeners added from code.
    slider.onValueChanged.AddListener([&](float v) {
        heard.push_back(v);
        probe.calls.push_back("listener");
    });
    // One float feeds all five bindings: 0.6 rounds to 1 for the int and is true for the bool,
    // Ping drops it, and SetName receives its fixed "arg" instead.
    slider.SetValue(0.6f);
    EXPECT_EQ(probe.calls, (Calls{"SetFloat(0.6)", "SetInt(1)", "SetBool(true)", "Ping()",
                                  "SetName(fixed)", "listener"}));
    probe.calls.clear();
    slider.SetValue(-0.4f);  // an int rounds to 0; a bool is any non-zero
    EXPECT_EQ(probe.calls, (Calls{"SetFloat(-0.4)", "SetInt(0)", "SetBool(true)", "Ping()",
                                  "SetName(fixed)", "listener"}));
    EXPECT_EQ(heard, (std::vector<float>{0.6f, -0.4f}));

    probe.calls.clear();
    // A toggle that is on reaches a float operation as 1. A dropdown passes its option's index, so
    // 2 becomes true and 0 false. A button has no value to pass, so the 7 comes from "arg".
    f.Get<Toggle>("HUD/T").SetIsOn(true);
    f.Get<Dropdown>("HUD/D").SetValue(2);
    f.Get<Dropdown>("HUD/D").SetValue(0);
    f.Get<Button>("HUD/B").Click();
    EXPECT_EQ(probe.calls, (Calls{"SetFloat(1)", "SetBool(true)", "SetBool(false)", "SetInt(7)"}));
}

// The control text is pasted in as the sole component of an object, so it must be one complete
// JSON entry.
struct BadBinding {
    const char* control;  // component entry with the faulty notification
    const char* message;  // part of the error
};

class UiBindingErrors : public ::testing::TestWithParam<BadBinding> {};

TEST_P(UiBindingErrors, AreLoadErrorsThatNameTheFileTheControlAndTheFault) {
    test::UiFixture f;
    // Order matters: Knob is third, which gives the /objects/2 in the expected path. Empty exists
    // but has no components, for the case where the target is found and the component is not.
    std::string text =
        std::string(R"({"objects": [{"name": "Probe", "components": [{"type": "UiTestProbe"}]},
                                                  {"name": "Empty"},
                                                  {"name": "Knob", "components": [)") +
        GetParam().control + "]}]}";
    try {
        f.LoadText(text, "bindings.json");
        // FAIL returns from the test at once; an exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "expected a LoadError";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "bindings.json");
        // The path is cut off after "/on" so that one check serves both onValueChanged and
        // onClick.
        EXPECT_NE(e.jsonPath().find("/objects/2/components/0/on"), std::string::npos)
            << e.jsonPath();
        EXPECT_NE(e.message().find(GetParam().message), std::string::npos) << e.message();
    }
}

// The cases cover names that lead nowhere, arguments that do not fit the operation, and JSON of
// the wrong shape. The 'Pong' message spells out the probe's operations in order, so adding or
// reordering one on UiTestProbe means changing that text too.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiBindingErrors,
    ::testing::Values(
        BadBinding{
            R"({"type": "Slider", "onValueChanged": [{"target": "Probe", "component": "NoSuchType", "call": "Ping"}]})",
            "unknown component type 'NoSuchType'"},
        BadBinding{
            R"({"type": "Slider", "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "Pong"}]})",
            "UiTestProbe has no operation 'Pong' (operations: SetFloat, SetInt, SetBool, SetName, "
            "Ping, SetShare)"},
        BadBinding{
            R"({"type": "Slider", "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "Ping", "arg": 1}]})",
            "'Ping' of UiTestProbe takes no argument"},
        BadBinding{
            R"({"type": "Button", "onClick": [{"target": "Probe", "component": "UiTestProbe", "call": "SetFloat"}]})",
            "carries no value: give \"arg\""},
        BadBinding{
            R"({"type": "Slider", "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetName"}]})",
            "takes a string, which the control's float value does not convert to"},
        BadBinding{
            R"({"type": "Toggle", "onValueChanged": [{"target": "Empty", "component": "UiTestProbe", "call": "Ping"}]})",
            "'Empty' has no UiTestProbe"},
        BadBinding{
            R"({"type": "Toggle", "onValueChanged": [{"target": "Nowhere", "component": "UiTestProbe", "call": "Ping"}]})",
            "dangling reference: no object at 'Nowhere'"},
        BadBinding{
            R"({"type": "Dropdown", "onValueChanged": [{"target": "Probe", "component": "UiTestProbe"}]})",
            "missing \"call\""},
        BadBinding{
            R"({"type": "Dropdown", "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "Ping", "when": 1}]})",
            "unknown key in a UI binding"},
        BadBinding{R"({"type": "Dropdown", "onValueChanged": {"target": "Probe"}})",
                   "expected an array of bindings"}));

TEST(UiBinding, ARunTimeFaultIsLoggedWithTheControlAndTheRunGoesOn) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "S", "components": [{"type": "Slider",
                 "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetFloat"}]}]})",
             kProbe);
    // The target is present during loading, so the binding is accepted, and is gone only when the
    // value changes.
    f.scene().Destroy(f.Node("Probe"));
    f.Frames(1);
    Log::Capture log;
    f.Get<Slider>("HUD/S").SetValue(0.5f);
    EXPECT_TRUE(
        log.Contains("HUD/S: Slider.onValueChanged -> UiTestProbe.SetFloat: the target object is "
                     "none or destroyed"))
        << log.text();
    // The failed call does not undo the change: the slider still holds 0.5.
    EXPECT_FLOAT_EQ(f.Get<Slider>("HUD/S").value(), 0.5f);
}

// A control's value beyond the operation's range is clamped, with one warning for the binding;
// a fixed argument beyond it is a load error.
TEST(UiBinding, ValuesBeyondTheOperationsRangeAreClampedWithOneWarning) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "S", "components": [{"type": "Slider",
                 "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetShare"}]}]})",
             kProbe);
    auto& probe = f.Get<UiTestProbe>("Probe");
    Log::Capture log;
    // 0.8 is cut to 0.5 with the warning, 0.9 is cut without another, and 0.3 passes through as it
    // is. The three values differ, so each one notifies.
    for (float v : {0.8f, 0.9f, 0.3f}) f.Get<Slider>("HUD/S").SetValue(v);
    EXPECT_EQ(probe.calls, (Calls{"SetShare(0.5)", "SetShare(0.5)", "SetShare(0.3)"}));
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_TRUE(log.Contains("UiTestProbe.SetShare: 0.8 is outside 0..0.5; using 0.5"))
        << log.text();

    // A second fixture keeps the load that must fail apart from the scene already loaded.
    test::UiFixture g;
    try {
        g.LoadUi(R"({"name": "B", "components": [{"type": "Button",
                 "onClick": [{"target": "Probe", "component": "UiTestProbe", "call": "SetShare", "arg": 2}]}]})",
                 kProbe);
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(e.message().find("the argument of SetShare 2 is outside 0..0.5"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(e.jsonPath().find("onClick/0/arg"), std::string::npos) << e.jsonPath();
    }
}

TEST(UiBinding, CopiesKeepTheirBindingsButNotTheirListeners) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "S", "components": [{"type": "Slider",
                 "onValueChanged": [{"target": "Probe", "component": "UiTestProbe", "call": "SetFloat"}]}]})",
             kProbe);
    auto& original = f.Get<Slider>("HUD/S");
    int listened = 0;
    original.onValueChanged.AddListener([&](float) { ++listened; });
    // The copy goes under the same parent as the original, so the test keeps the returned node
    // instead of looking it up by path.
    SceneNode& copy = f.scene().Instantiate(f.Node("HUD/S"), &f.Node("HUD"));
    copy.GetComponent<Slider>()->SetValue(0.25f);
    // A single call shows that the copy's binding still reaches the same probe and that the
    // original did not fire along with it.
    EXPECT_EQ(f.Get<UiTestProbe>("Probe").calls, (Calls{"SetFloat(0.25)"}));
    EXPECT_EQ(listened, 0);
}

}  // namespace
}  // namespace aloft
