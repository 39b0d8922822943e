/*
 * Drives the Controls screen in the default scene by clicking its own buttons, with a simulated
 * eight-axis transmitter plugged in. A click or raw axis value goes in, a frame runs, and the
 * tests then read the outcome from the labels, the device's profile, the input manager and the
 * settings store. The first test is one long session whose steps build on each other: the
 * calibration limits, reversal and rate set early on decide the stick value checked near the end.
 * The other two cover having no joystick and a joystick arriving in mid-calibration.
 */
#include "game/ControlsScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputManager.h"
#include "platform/devices/Input.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A device id, not an axis number; the axis index 7 used further down is unrelated.
constexpr int kDevice = 7;
constexpr const char* kGuid = "03000000091200000100000000000000";

// The default scene with a transmitter plugged in, worked through the Controls screen's own
// buttons as a pilot would click them.
struct ControlsFixture {
    test::SceneFixture f;
    // Refers into f, so f has to stay declared above it: members are initialised in declaration
    // order.
    Joysticks& set = f.input.joysticks();
    Scene* s = nullptr;

    // The joystick is plugged in and its axes are resting at 0.1 before the scene loads, so the
    // screen starts with a device present. That 0.1 is also the centre the calibration is expected
    // to find.
    ControlsFixture() {
        set.SetStore(&f.settings);
        set.Add(kDevice, kGuid, "Transmitter", 8);
        Hold(0.1f);
        f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
        f.Start();
        f.Frames(1);
        s = &f.scene();
    }
    void Hold(float v) {
        // Covers the eight axes the device was added with.
        for (int a = 0; a < 8; ++a) set.SetAxis(kDevice, a, v);
    }
    SceneNode* Node(const std::string& path) { return s->FindPath(path); }
    // Runs a frame after the click so that the checks see the screen updated. A failed ASSERT
    // returns from this helper only, and the calling test carries on.
    void Click(const std::string& path) {
        SceneNode* n = Node(path);
        ASSERT_NE(n, nullptr) << path;
        n->GetComponent<Button>()->Click();
        f.Frames(1);
    }
    // Looks the device up afresh on each call, so it needs kDevice to be plugged in; the test that
    // removes it checks the settings store instead.
    const JoystickProfile& profile() { return set.Find(kDevice)->profile; }
    std::string Label(const std::string& path) {
        return Node(path + "/Label")->GetComponent<Text>()->text;
    }
};

TEST(ControlsScreenTest, FromTheMenuCalibrateMapReverseAndShapeAreSavedForTheDevice) {
    ControlsFixture c;
    const std::string screen = "Menu/Controls/ControlsPanel/";
    EXPECT_EQ(InputManager::Instance->controlType, InputManager::ControlType::Controller);
    ASSERT_NE(c.Node("Menu/Controls/ControlsPanel"), nullptr);
    EXPECT_FALSE(c.Node("Menu/Controls/ControlsPanel")->activeSelf());

    // The menu panel is switched on by hand here; the click on its button must then swap it for
    // the controls panel.
    c.Node("Menu/MenuPanel")->SetActive(true);
    c.Click("Menu/MenuPanel/ControlsButton");
    EXPECT_TRUE(c.Node("Menu/Controls/ControlsPanel")->activeSelf());
    EXPECT_FALSE(c.Node("Menu/MenuPanel")->activeSelf());
    EXPECT_EQ(c.f.engine.time().timeScale, 0.0f) << "paused while setting up";
    EXPECT_EQ(c.Node(screen + "Device")->GetComponent<Text>()->text, "Transmitter  (1 of 1)");

    // Rest at 0.1, then round the limits -0.7 .. 0.8.
    c.Click(screen + "Calibrate");
    EXPECT_EQ(c.Label(screen + "Calibrate"), "Next");
    c.Click(screen + "Calibrate");
    EXPECT_EQ(c.Label(screen + "Calibrate"), "Done");
    // Each value is held for a frame so that the running sweep can sample it. Ending on 0.1 puts
    // the axes back at rest for the axis pick below.
    for (float v : {0.8f, -0.7f, 0.1f}) {
        c.Hold(v);
        c.f.Frames(1);
    }
    c.Click(screen + "Calibrate");
    EXPECT_EQ(c.Label(screen + "Calibrate"), "Calibrate");
    EXPECT_FLOAT_EQ(c.profile().Calibration(3).centre, 0.1f);
    EXPECT_FLOAT_EQ(c.profile().Calibration(3).min, -0.7f);
    EXPECT_FLOAT_EQ(c.profile().Calibration(3).max, 0.8f);

    c.Click(screen + "Mode1");
    EXPECT_EQ(c.profile().PresetMode(), 1);
    c.Click(screen + "Mode2");
    EXPECT_EQ(c.profile().PresetMode(), 2);
    c.Click(screen + "Reverse2");
    EXPECT_TRUE(c.profile().channels[1].reverse);
    EXPECT_EQ(c.Label(screen + "Reverse2"), "Reversed");
    // Channel 5's Axis button, then the knob on axis 8 turned: it goes on channel 5.
    c.Click(screen + "Axis5");
    EXPECT_EQ(c.Label(screen + "Axis5"), "Move it");
    c.set.SetAxis(kDevice, 2, 0.25f);  // a stick nudged less than the pick's travel
    c.f.Frames(1);
    // Both axes started from 0.1: axis 2 moved by 0.15 and is passed over, while axis 7 moves by
    // 0.5 and is taken. Indices count from 0 but labels from 1, so index 7 reads "Axis 8".
    EXPECT_EQ(c.profile().channels[4].axis, 4);
    c.set.SetAxis(kDevice, 7, 0.6f);
    c.f.Frames(1);
    EXPECT_EQ(c.profile().channels[4].axis, 7);
    EXPECT_EQ(c.Label(screen + "Axis5"), "Axis 8");
    // Pressed twice without a move it steps on: after the last axis, none.
    c.Click(screen + "Axis5");
    c.Click(screen + "Axis5");
    EXPECT_EQ(c.profile().channels[4].axis, -1);
    EXPECT_EQ(c.Label(screen + "Axis5"), "None");

    // The shape sliders edit whichever channel is selected, so this click must come first for the
    // values to land in channels[1].
    c.Click(screen + "Channel2");
    c.Node(screen + "Shape2")->GetComponent<Slider>()->SetValue(0.5f);  // expo
    c.Node(screen + "Shape3")->GetComponent<Slider>()->SetValue(0.8f);  // rate
    EXPECT_FLOAT_EQ(c.profile().channels[1].expo, 0.5f);
    EXPECT_FLOAT_EQ(c.profile().channels[1].rate, 0.8f);
    EXPECT_EQ(c.Node(screen + "ShapeValue2")->GetComponent<Text>()->text, "+0.50");

    // The elevator stick pulled to its end: reversed, at rate 0.8.
    c.Hold(0.1f);
    // 0.8 is the calibrated maximum, so the stick reads (0.8 - 0.1) / (0.8 - 0.1) = 1. Expo leaves
    // full travel at 1, the rate scales it to 0.8 and the reversal makes it -0.8.
    c.set.SetAxis(kDevice, 3, 0.8f);
    c.f.Frames(1);
    EXPECT_NEAR(c.f.input.GetAxis("Channel_2"), -0.8f, 1e-4f);

    // Every change went to the settings store under the device's GUID.
    JoystickProfile stored;
    ASSERT_TRUE(JoystickProfile::FromJson(
        ParseJsonText(c.f.settings.GetString(Joysticks::SettingsKey(kGuid)), "stored"), stored));
    // Comparing the whole JSON catches a change from any earlier step that reached the live
    // profile but was not saved.
    EXPECT_EQ(stored.ToJson(), c.profile().ToJson());

    // Past the last device: none, and the phone controls fly until one is chosen again.
    c.Click(screen + "Next");
    EXPECT_EQ(c.set.chosen(), nullptr);
    EXPECT_EQ(c.Node(screen + "Device")->GetComponent<Text>()->text, "None: the phone controls");
    EXPECT_EQ(InputManager::Instance->controlType, InputManager::ControlType::MobileInput);
    c.Click(screen + "Previous");
    EXPECT_EQ(c.set.chosenId(), kDevice);
    EXPECT_EQ(InputManager::Instance->controlType, InputManager::ControlType::Controller);

    c.Click(screen + "Close");
    EXPECT_FALSE(c.Node("Menu/Controls/ControlsPanel")->activeSelf());
    EXPECT_EQ(c.f.engine.time().timeScale, 1.0f);
}

TEST(ControlsScreenTest, WithoutAJoystickItSaysSoAndItsButtonsDoNothing) {
    ControlsFixture c;
    c.set.Remove(kDevice);
    const std::string screen = "Menu/Controls/ControlsPanel/";
    c.s->FindPath("Menu/Controls")->GetComponent<ControlsScreen>()->Open();
    c.f.Frames(1);
    EXPECT_EQ(c.Node(screen + "Device")->GetComponent<Text>()->text, "No joystick");
    // Click asserts that the node exists, so the buttons must still be there without a device.
    for (const char* b : {"Calibrate", "Mode1", "Reverse2", "Axis1", "Previous", "Next"})
        c.Click(screen + b);
    EXPECT_EQ(c.Label(screen + "Calibrate"), "Calibrate");
    // No key at all shows that neither plugging the device in nor these clicks wrote a profile.
    EXPECT_FALSE(c.f.settings.HasKey(Joysticks::SettingsKey(kGuid)));
    EXPECT_EQ(InputManager::Instance->controlType, InputManager::ControlType::MobileInput);
}

// A sweep belongs to the device it began on: the joysticks changing stops it, nothing kept.
TEST(ControlsScreenTest, ACalibrationStopsWhenTheJoysticksChange) {
    ControlsFixture c;
    const std::string screen = "Menu/Controls/ControlsPanel/";
    ControlsScreen* controls = c.s->FindPath("Menu/Controls")->GetComponent<ControlsScreen>();
    controls->Open();
    c.f.Frames(1);
    c.Click(screen + "Calibrate");
    c.Click(screen + "Calibrate");
    // Two clicks lead past Centre to Limits, the step in which a sweep would be recorded.
    ASSERT_EQ(controls->step(), ControlsScreen::Step::Limits);
    c.Hold(0.9f);
    c.set.Add(8, "another", "Second transmitter", 4);
    c.f.Frames(1);
    EXPECT_EQ(controls->step(), ControlsScreen::Step::Idle);
    EXPECT_EQ(c.Label(screen + "Calibrate"), "Calibrate");
    // The profile still belongs to the first device, which stays plugged in; empty axes mean that
    // neither the centre already taken nor the 0.9 was stored.
    EXPECT_TRUE(c.profile().axes.empty());
    c.Click(screen + "Calibrate");  // starts again from the first step
    EXPECT_EQ(controls->step(), ControlsScreen::Step::Centre);
}

}  // namespace
}  // namespace aloft
