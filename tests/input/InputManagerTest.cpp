/*
 * Builds small HUD scenes from JSON, feeds them slider moves, button clicks, pointer presses, tilt
 * and axis values, then reads the input channels back. Sliders reach the InputManager through
 * their onValueChanged bindings, while tilt, named axes and the rudder spring take effect when a
 * frame is stepped. On the phone controls, channels 1 and 2 carry tilt, 3 the throttle and 4 the
 * rudder, and 5 and 6 stay 0. The fixture loads and starts the scene in its constructor, so stored
 * settings and slider positions have to be chosen before it is built.
 */
#include "input/InputManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "input/RudderStick.h"
#include "platform/core/Log.h"
#include "platform/loop/Telemetry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// The phone HUD: throttle and rudder sliders (-1..1), the tilt slider (0..1) with its label, a
// calibrate button, all bound to the manager on "Pilot". The rudder track covers screen x 0..200,
// y 0..40, so a press at x 160 puts it at 0.6. The scene asks for Keyboard, which start overrides.
std::string Hud(const std::string& tiltValue = "0") {
    // tiltValue is pasted unquoted into the JSON, so it has to be the text of a number.
    return R"(
      {"name": "Throttle", "components": [{"type": "RectTransform"},
        {"type": "Slider", "value": -1, "minValue": -1, "maxValue": 1,
         "onValueChanged": [{"target": "Pilot", "component": "InputManager", "call": "ThrottleSliderInput"}]}]},
      {"name": "Rudder", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 40]},
        {"type": "Image"},
        {"type": "Slider", "minValue": -1, "maxValue": 1,
         "onValueChanged": [{"target": "Pilot", "component": "InputManager", "call": "RudderSliderInput"}]},
        {"type": "RudderStick"}]},
      {"name": "Tilt", "components": [{"type": "RectTransform"},
        {"type": "Slider", "value": )" +
           tiltValue + R"(,
         "onValueChanged": [{"target": "Pilot", "component": "InputManager", "call": "SetTiltSens"}]}]},
      {"name": "TiltText", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
      {"name": "Calibrate", "components": [{"type": "RectTransform"},
        {"type": "Button", "onClick": [{"target": "Pilot", "component": "InputManager", "call": "CalibrateMobileInput"}]}]})";
}

// Names only the parts the manager reaches for itself. The throttle slider is absent because its
// value arrives through its own binding.
const char* const kPilot = R"({"name": "Pilot", "components": [{"type": "InputManager",
    "sliderRudder": "HUD/Rudder", "rudderStick": "HUD/Rudder", "sliderTiltSens": "HUD/Tilt",
    "tiltSensText": "HUD/TiltText", "controlType": "Keyboard"}]})";

// An empty storedTiltSens leaves the key out of the settings, which is how a first run looks; 0 is
// a stored value like the others.
struct HudFixture : test::UiFixture {
    explicit HudFixture(std::optional<float> storedTiltSens = std::nullopt,
                        const std::string& tiltValue = "0") {
        // Has to come before LoadUi: the manager looks up the stored sensitivity as the scene
        // starts.
        if (storedTiltSens) settings.SetFloat("tiltSens", *storedTiltSens);
        LoadUi(Hud(tiltValue), kPilot);
    }
    InputManager& manager() { return Get<InputManager>("Pilot"); }
    Slider& slider(const std::string& name) { return Get<Slider>("HUD/" + name); }
    // Goes through the static Instance, not manager(), so it also relies on the manager having
    // published itself.
    float Channel(int n) { return InputManager::Instance->GetChannel(n); }
};

TEST(InputManager, StartPublishesItselfAndSwitchesToThePhoneControls) {
    HudFixture f;
    EXPECT_EQ(InputManager::Instance.get(), &f.manager());
    EXPECT_EQ(f.manager().controlType, InputManager::ControlType::MobileInput);
    // The arrays count from 0 and the axis names from 1: index 0 holds "Channel_1".
    for (int i = 0; i < InputManager::numOfChannels; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(f.manager().inputAxesKeys[i], "Channel_" + n);
        EXPECT_EQ(f.manager().inputAxesKeys_K[i], "KeyChannel_" + n);
        EXPECT_EQ(f.manager().inputDir[i], 1);
    }
    // Before any frame: throttle idle, the unused channels 0.
    EXPECT_EQ(f.Channel(3), -1.0f);
    // A tilt on all three axes shows that none of it leaks into the throttle or the unused
    // channels.
    f.input.SetAcceleration({0.3f, -0.9f, 0.2f});
    f.Frames(3);
    EXPECT_EQ(f.Channel(3), -1.0f);
    EXPECT_EQ(f.Channel(5), 0.0f);
    EXPECT_EQ(f.Channel(6), 0.0f);

    f.slider("Throttle").SetValue(0.4f);  // through the scene file's binding
    EXPECT_FLOAT_EQ(f.Channel(3), 0.4f);
}

// The slider's 0..1 stands for a sensitivity of 0..3, so a stored 2.4 puts it at 2.4 / 3 = 0.8,
// labelled 80%. With nothing stored, 1.5 is used and written back, which is the slider's middle.
TEST(InputManager, RestoresOrCreatesTheStoredTiltSensitivity) {
    struct Case {
        const char* what;
        std::optional<float> stored;
        const char* sliderInFile;
        float slider;
        const char* label;
    };
    // In "stored 0" the slider starts at 1 in the file, so the case fails if a stored 0 is
    // mistaken for a missing key.
    const Case cases[] = {
        {"first run", std::nullopt, "0", 0.5f, "50%"},
        {"stored 2.4", 2.4f, "0", 0.8f, "80%"},
        // The slider already shows the stored position, so it raises no notification.
        {"slider already in place", 2.4f, "0.8", 0.8f, "80%"},
        {"stored 0", 0.0f, "1", 0.0f, "0%"},
    };
    // A stored value beyond the slider (the file takes any float) is clamped with a warning:
    // 3e38 times a tilt put infinity, then NaN, on the ailerons.
    for (float stored : {3e38f, -5.0f}) {
        // Opened before the fixture, because the warning is logged while the scene starts.
        Log::Capture log;
        HudFixture f(stored, "0");
        // The nearer end of 0..3: 3e38 becomes 3 and -5 becomes 0.
        const float want = stored > 0 ? 3.0f : 0.0f;
        EXPECT_EQ(f.manager().mobileInputSensitivity, want);
        EXPECT_EQ(log.count(), 1) << log.text();
        EXPECT_TRUE(log.Contains("tiltSens")) << log.text();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudFixture f(c.stored, c.sliderInFile);
        const float want = c.stored.value_or(1.5f);
        EXPECT_TRUE(f.settings.HasKey("tiltSens"));
        EXPECT_NEAR(f.settings.GetFloat("tiltSens"), want, 1e-6f);
        EXPECT_NEAR(f.slider("Tilt").value(), c.slider, 1e-6f);
        EXPECT_NEAR(f.manager().mobileInputSensitivity, want, 1e-6f);
        EXPECT_EQ(f.Get<Text>("HUD/TiltText").text, c.label);
    }
}

TEST(InputManager, TiltSliderSetsStoresAndShowsTheSensitivity) {
    struct Case {
        float slider, sensitivity;
        const char* label;
    };
    // None of these is the 0.5 a first run starts from, so each SetValue is a real change and
    // notifies the manager. 0.25 * 3 = 0.75 is exact in a float, which allows the exact
    // comparisons below.
    const Case cases[] = {{1.0f, 3.0f, "100%"}, {0.0f, 0.0f, "0%"}, {0.25f, 0.75f, "25%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HudFixture f;
        f.slider("Tilt").SetValue(c.slider);
        EXPECT_EQ(f.manager().mobileInputSensitivity, c.sensitivity);
        EXPECT_EQ(f.settings.GetFloat("tiltSens"), c.sensitivity);
        EXPECT_EQ(f.Get<Text>("HUD/TiltText").text, c.label);

        // x drives channel 1 and z channel 2: at sensitivity 0.75 they read 0.4 * 0.75 = 0.3 and
        // -0.2 * 0.75 = -0.15.
        f.input.SetAcceleration({0.4f, -0.8f, -0.2f});
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.Channel(1), 0.4f * c.sensitivity);
        EXPECT_FLOAT_EQ(f.Channel(2), -0.2f * c.sensitivity);
    }
}

TEST(InputManager, CalibrationTakesThePresentAttitudeAsLevel) {
    HudFixture f;  // sensitivity 1.5
    f.input.SetAcceleration({0.25f, -0.9f, -0.4f});
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Channel(1), 0.375f);
    EXPECT_FLOAT_EQ(f.Channel(2), -0.6f);

    // Keeps x 0.25 and z -0.4 as the new zero. The same reading less itself is exactly 0, hence
    // EXPECT_EQ after the next frame.
    f.Get<Button>("HUD/Calibrate").Click();
    f.Frames(1);
    EXPECT_EQ(f.Channel(1), 0.0f);
    EXPECT_EQ(f.Channel(2), 0.0f);

    // Only x and z count; y changes nothing.
    f.input.SetAcceleration({0.5f, 0.3f, -0.2f});
    // Measured from the calibrated zero: (0.5 - 0.25) * 1.5 = 0.375 and (-0.2 + 0.4) * 1.5 = 0.3.
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Channel(1), 0.375f);
    EXPECT_FLOAT_EQ(f.Channel(2), 0.3f);
}

TEST(InputManager, ReleasedRudderSpringsBackWhileAHeldOneStays) {
    HudFixture f;
    Slider& rudder = f.slider("Rudder");
    rudder.SetValue(0.6f);
    EXPECT_FLOAT_EQ(f.Channel(4), 0.6f);
    // Nobody touches the stick, so one frame of spring takes off v * dt * 20: 0.6 - 0.6 * 0.02 *
    // 20 = 0.36. The channel follows the slider.
    f.Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(rudder.value(), 0.36f);
    EXPECT_FLOAT_EQ(f.Channel(4), 0.36f);

    // A pointer on the track moves the slider and holds it there.
    f.PointerDown({160.0f, 20.0f});
    EXPECT_TRUE(f.Get<RudderStick>("HUD/Rudder").isTouching);
    // Taken from the slider because the pointer's position only comes to 0.6 within rounding: 160
    // / 200 = 0.8 of the track, and -1 + 0.8 * 2 = 0.6.
    const float held = rudder.value();
    EXPECT_NEAR(held, 0.6f, 1e-5f);
    f.Frames(5);
    EXPECT_EQ(rudder.value(), held);
    EXPECT_EQ(f.Channel(4), held);

    f.PointerUp({160.0f, 20.0f});
    EXPECT_FALSE(f.Get<RudderStick>("HUD/Rudder").isTouching);
    // PointerUp steps a frame of 1/60 s itself, so the spring has already acted once: a third of
    // the value is gone and about 0.4 is left.
    const float dt = 1.0f / 60.0f;
    EXPECT_FLOAT_EQ(rudder.value(), held - held * dt * 20.0f);
    EXPECT_EQ(f.Channel(4), rudder.value());
}

// A slow phone's long frames: the released rudder comes back towards the middle and never
// past it (stepped as v - v dt 20 it would swing out on the other side from 0.1 s on).
TEST(InputManager, ReleasedRudderNeverSwingsPastTheMiddleOnLongFrames) {
    // At 0.05 s the plain step v * dt * 20 equals v and just reaches 0. Unlimited, 0.1 s would
    // turn 0.6 into -0.6 and 0.25 s into -2.4.
    for (float dt : {0.05f, 0.1f, 0.25f}) {
        SCOPED_TRACE(dt);
        HudFixture f;
        Slider& rudder = f.slider("Rudder");
        rudder.SetValue(0.6f);
        float last = rudder.value();
        for (int i = 0; i < 5; ++i) {
            f.Frames(1, dt);
            // The two bounds together demand a steady return: never below the middle, never
            // further out than the frame before.
            EXPECT_GE(rudder.value(), 0.0f);
            EXPECT_LE(rudder.value(), last);
            last = rudder.value();
        }
        EXPECT_LT(rudder.value(), 0.01f);
    }
}

TEST(InputManager, ChannelsOutside1To6Throw) {
    HudFixture f;
    // 0 and 7 are the first numbers beyond either end; -1 would be a negative index.
    for (int n : {0, 7, -1}) {
        SCOPED_TRACE(n);
        EXPECT_THROW(f.Channel(n), std::out_of_range);
    }
    // The loop has shown that 7 throws, so only the wording is left to check here.
    try {
        f.Channel(7);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "input channel 7 is outside 1..6");
    }
}

// Channel 3 gets a different value from each source, so the result tells which one was read: 0.7 *
// -1 = -0.7 from the controller, -0.4 from the keyboard, the idle slider's -1 on the phone. A
// control type outside the enum reads 0.
TEST(InputManager, ControllerAndKeyboardReadTheirNamedAxes) {
    using Type = InputManager::ControlType;
    struct Case {
        Type type;
        float want;
    };
    // The direction applies to the controller only.
    const Case cases[] = {{Type::Controller, -0.7f},
                          {Type::Keyboard, -0.4f},
                          {Type::MobileInput, -1.0f},
                          {static_cast<Type>(7), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        HudFixture f;
        f.input.SetAxisOverride("Channel_3", 0.7f);
        f.input.SetAxisOverride("KeyChannel_3", -0.4f);
        // Index 2 belongs to channel 3.
        f.manager().inputDir[2] = -1;
        // Set after the load, since the start puts MobileInput in place of whatever the scene
        // asked for.
        f.manager().controlType = c.type;
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.Channel(3), c.want);
    }
}

TEST(InputManager, WorksWithoutAHudAndFeedsTelemetryWhileItLives) {
    test::SceneFixture f;
    // No slider, stick or label is named, so the manager has to run with all those references
    // unset.
    f.LoadText(R"({"objects": [{"name": "Pilot", "components": [{"type": "InputManager"}]}]})");
    f.Start();
    f.input.SetAcceleration({0.2f, -1.0f, 0.1f});
    f.Frames(2);
    // The default is stored even with no slider to show it.
    EXPECT_EQ(f.settings.GetFloat("tiltSens"), 1.5f);

    SceneNode& pilot = *f.scene().Find("Pilot");
    // Telemetry counts from 0, so channels[0] is channel 1: 0.2 * 1.5 = 0.3, and channels[1] is
    // 0.1 * 1.5 = 0.15.
    std::array<float, 6> channels = Telemetry::Measure(f.scene(), pilot, nullptr).channels;
    EXPECT_FLOAT_EQ(channels[0], 0.3f);
    EXPECT_FLOAT_EQ(channels[1], 0.15f);
    EXPECT_EQ(channels[2], -1.0f);
    EXPECT_EQ(channels[5], 0.0f);
    EXPECT_TRUE(Telemetry::ExtraColumns(f.scene()).empty());  // the channels are standard ones

    f.scene().Destroy(pilot);  // its columns read 0 from then on
    // Measure needs a living node, and pilot must not be used once it is destroyed.
    SceneNode& other = f.scene().CreateNode("Other");
    f.Frames(1);
    EXPECT_TRUE(InputManager::Instance.IsNone());
    channels = Telemetry::Measure(f.scene(), other, nullptr).channels;
    // An idle throttle would read -1, so 0 shows that the manager is gone and not merely at rest.
    EXPECT_EQ(channels[2], 0.0f);
}

}  // namespace
}  // namespace aloft
