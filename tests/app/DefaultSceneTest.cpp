// Loads assets/scenes/default.json as the game does and checks that its HUD, pilot and camera
// are wired to each other: the sliders drive the channels, the buttons and keys reach their
// operations, the layout holds on other screens, and the camera follows the sailplane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "input/ChannelGate.h"
#include "input/InputManager.h"
#include "input/RudderStick.h"
#include "input/SwipeArea.h"
#include "input/VirtualJoystick.h"
#include "platform/devices/InputBindings.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

struct Box {
    Vec2 min, max;
    Vec2 Centre() const { return (min + max) * 0.5f; }
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

struct DefaultScene : test::UiFixture {
    InputManager* pilot = nullptr;

    void Load() {
        input.SetBindings(
            InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json"));
        LoadSceneFile(NewScene(), std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
        Start();
        Frames(3);
        SceneNode* node = scene().FindPath("Pilot");
        ASSERT_NE(node, nullptr);
        pilot = node->GetComponent<InputManager>();
        ASSERT_NE(pilot, nullptr);
    }
    Box BoxOf(const std::string& path) {
        auto corners = Get<RectTransform>(path).worldCorners();
        Box b{corners[0], corners[0]};
        for (Vec2 c : corners) {
            b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
            b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
        }
        return b;
    }
    float Channel(int n) const { return pilot->GetChannel(n); }
    void Key(const char* key, bool down) {
        Send([key, down](Input& in) { down ? in.KeyDown(key) : in.KeyUp(key); });
    }
};

// Reads the throttle channel every frame, as an engine would.
struct ThrottleReader : Component {
    void onFrame() override { InputManager::ReadChannel(3); }
};

TEST(DefaultScene, ThePilotOwnsTheChannelsAndTheHudSlidersHaveTheRangesItExpects) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    EXPECT_EQ(InputManager::Instance.get(), f.pilot);
    EXPECT_EQ(f.pilot->controlType, InputManager::ControlType::MobileInput);

    auto& throttle = f.Get<Slider>("HUD/Throttle");
    auto& rudder = f.Get<Slider>("HUD/Rudder");
    auto& tilt = f.Get<Slider>("HUD/TiltPanel/TiltSens");
    EXPECT_EQ(f.pilot->sliderRudder.get(), &rudder);
    EXPECT_EQ(f.pilot->rudderStick.get(), &f.Get<RudderStick>("HUD/Rudder"));
    EXPECT_EQ(f.pilot->sliderTiltSens.get(), &tilt);
    EXPECT_EQ(f.pilot->tiltSensText.get(), &f.Get<Text>("HUD/TiltPanel/TiltSensValue"));
    struct Range {
        const char* name;
        const Slider& slider;
        float min, max;
    };
    for (const Range& r : {Range{"throttle", throttle, -1, 1}, Range{"rudder", rudder, -1, 1},
                           Range{"tilt", tilt, 0, 1}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.slider.minValue, r.min);
        EXPECT_EQ(r.slider.maxValue, r.max);
    }
    EXPECT_EQ(throttle.value(), -1.0f) << "the throttle shows the idle that channel 3 starts at";
    EXPECT_EQ(f.Channel(3), -1.0f);
    // First run: the stored 1.5 of 3 shows as half the tilt slider.
    EXPECT_FLOAT_EQ(tilt.value(), 0.5f);
    EXPECT_EQ(f.Get<Text>("HUD/TiltPanel/TiltSensValue").text, "50%");
    EXPECT_FLOAT_EQ(f.pilot->mobileInputSensitivity, 1.5f);

    // The spare stick is hidden until an aircraft reads it; shown, it works.
    SceneNode& spare = f.Node("HUD/Joystick");
    EXPECT_FALSE(spare.activeInHierarchy());
    spare.SetActive(true);
    f.Frames(1);
    auto& stick = f.Get<VirtualJoystick>("HUD/Joystick");
    EXPECT_TRUE(stick.getInput);
    EXPECT_NE(stick.stick.get(), nullptr) << "the joystick found its \"Stick\" image";
}

TEST(DefaultScene, TheThrottleIsGreyedOutUntilSomethingReadsItsChannel) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    auto& gate = f.Get<ChannelGate>("HUD/Throttle");
    auto& label = f.Get<Text>("HUD/Throttle/Label");
    const Box throttle = f.BoxOf("HUD/Throttle");
    const Vec2 top{throttle.Centre().x, throttle.max.y - 2};

    // The sailplane has no engine: neither a press nor W moves the throttle.
    EXPECT_FALSE(gate.active());
    EXPECT_EQ(label.text, "No engine");
    EXPECT_LT(f.Get<Image>("HUD/Throttle/Handle Area/Handle").color.a, 0.5f) << "greyed out";
    f.PointerDown(top);
    f.PointerUp(top);
    f.Key("W", true);
    f.Frames(30);
    f.Key("W", false);
    EXPECT_EQ(f.Channel(3), -1.0f);

    // Something that reads channel 3 brings it to life.
    f.scene().CreateNode("Engine").AddComponent<ThrottleReader>();
    f.Frames(2);
    EXPECT_TRUE(gate.active());
    EXPECT_EQ(label.text, "Throttle");
    EXPECT_EQ(f.Get<Image>("HUD/Throttle/Handle Area/Handle").color.a, 1.0f);
    f.PointerDown(top);
    f.PointerUp(top);
    EXPECT_GT(f.Channel(3), 0.9f);
}

TEST(DefaultScene, TheTiltViewShowsTheTiltAndCalibrateSaysItTookIt) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    auto& dot = f.Get<RectTransform>("HUD/TiltView/Pad/Dot");
    auto& readout = f.Get<Text>("HUD/TiltView/Readout");
    auto& hint = f.Get<Text>("HUD/TiltPanel/CalibrateHint");
    const std::string hintText = hint.text;
    EXPECT_EQ(dot.anchoredPosition, Vec2(0, 0));
    EXPECT_EQ(readout.text, "roll 0\u00b0  pitch 0\u00b0");

    // Rolled 15 degrees right and tipped 15 degrees back (nose up): the dot goes right and down.
    const float r = 15.0f / 57.2957795f;
    f.input.SetAcceleration(
        {std::sin(r), -std::cos(r) * std::cos(-r), -std::cos(r) * std::sin(-r)});
    f.Frames(1);
    EXPECT_GT(dot.anchoredPosition.x, 5.0f);
    EXPECT_LT(dot.anchoredPosition.y, -5.0f);
    EXPECT_EQ(readout.text, "roll 15\u00b0  pitch -15\u00b0");

    // Calibrate: this tilt is level now, and the HUD says so for a moment.
    f.Click(f.BoxOf("HUD/TiltPanel/Calibrate").Centre());
    f.Frames(1);
    EXPECT_EQ(hint.text, "Level set");
    EXPECT_NEAR(dot.anchoredPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(dot.anchoredPosition.y, 0.0f, 1e-3f);
    f.Frames(150);
    EXPECT_EQ(hint.text, hintText);
}

TEST(DefaultScene, PointerAndKeysWorkTheHudControls) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());

    // With an engine to read it, a press near the throttle's top edge opens it.
    f.scene().CreateNode("Engine").AddComponent<ThrottleReader>();
    f.Frames(2);
    const Box throttle = f.BoxOf("HUD/Throttle");
    f.PointerDown({throttle.Centre().x, throttle.max.y - 2});
    f.PointerUp({throttle.Centre().x, throttle.max.y - 2});
    EXPECT_GT(f.Channel(3), 0.9f);
    EXPECT_EQ(f.Channel(3), f.Get<Slider>("HUD/Throttle").value());
    EXPECT_FALSE(SwipeArea::swiping) << "a press on a control is not a swipe";

    // S closes it again at the slider's rate.
    f.Key("S", true);
    f.Frames(150);
    f.Key("S", false);
    EXPECT_EQ(f.Channel(3), -1.0f);

    // Z holds the rudder hard over; once let go it springs back towards the middle.
    f.Key("Z", true);
    f.Frames(30);
    EXPECT_EQ(f.Channel(4), -1.0f);
    EXPECT_TRUE(f.Get<RudderStick>("HUD/Rudder").isTouching);
    f.Key("Z", false);
    f.Frames(30);
    EXPECT_FALSE(f.Get<RudderStick>("HUD/Rudder").isTouching);
    EXPECT_GT(f.Channel(4), -0.01f);

    // Calibrate takes the present tilt as level: channels 1 and 2 read 0 in that attitude.
    f.input.SetAcceleration({0.3f, -0.9f, -0.3f});
    f.Frames(1);
    EXPECT_NE(f.Channel(1), 0.0f);
    EXPECT_NE(f.Channel(2), 0.0f);
    f.Click(f.BoxOf("HUD/TiltPanel/Calibrate").Centre());
    EXPECT_EQ(f.Channel(1), 0.0f);
    EXPECT_EQ(f.Channel(2), 0.0f);

    // The free middle of the screen swipes.
    const Vec2 middle = Canvas::screenSize() * 0.5f;
    f.PointerDown(middle);
    EXPECT_TRUE(SwipeArea::swiping);
    f.PointerUp(middle);
    EXPECT_FALSE(SwipeArea::swiping);
}

TEST(DefaultScene, TheHudFitsLandscapeScreensWithoutOverlaps) {
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {800, 480}};
    const std::string controls[] = {"HUD/Swipe",     "HUD/Throttle", "HUD/Rudder", "HUD/Joystick",
                                    "HUD/TiltPanel", "HUD/TiltView", "HUD/Title",  "HUD/Hint"};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        DefaultScene f;
        Canvas::SetScreenSize(screen.x, screen.y);
        ASSERT_NO_FATAL_FAILURE(f.Load());
        for (size_t i = 0; i < std::size(controls); ++i) {
            const std::string& a = controls[i];
            const Box box = f.BoxOf(a);
            EXPECT_TRUE(box.min.x >= 0 && box.min.y >= 0 && box.max.x <= screen.x &&
                        box.max.y <= screen.y)
                << a << " leaves the screen";
            for (size_t j = i + 1; j < std::size(controls); ++j)
                EXPECT_FALSE(box.Overlaps(f.BoxOf(controls[j])))
                    << a << " overlaps " << controls[j];
        }
    }
}

TEST(DefaultScene, TheCameraChasesTheSailplane) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    f.Frames(180);
    SceneNode* fuselage = f.scene().FindWithTag("Aircraft_Player");
    SceneNode* camera = f.scene().FindWithTag("MainCamera");
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(fuselage->Path(), "Sailplane/Fuselage");

    Vec3 heading = fuselage->forward();
    heading.y = 0.0f;
    heading = heading.Normalized();
    const Vec3 offset = fuselage->position() - camera->position();
    // 5 m behind plus the lag of a 10 m/s glide (speed / smoothing, 2.5 m), 1.2 m above plus a
    // little of the sink.
    EXPECT_GT(Vec3::Dot(offset, heading), 6.5f);
    EXPECT_LT(Vec3::Dot(offset, heading), 10.0f);
    EXPECT_NEAR(-offset.y, 1.2f, 0.5f);
    EXPECT_LT(Vec3::Angle(offset, camera->forward()), 0.1f) << "looks at the sailplane";
}

TEST(DefaultScene, TheBeaconsAreOrangeAllOver) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    int renderers = 0;
    f.scene().ForEachNode([&](SceneNode& n) {
        for (const SceneNode* p = &n; p; p = p->parent()) {
            if (p->tag() != "Beacon") continue;
            if (const auto* r = n.GetComponent<MeshRenderer>()) {
                ++renderers;
                ASSERT_NE(r->material, nullptr) << n.Path() << " is drawn in the default grey";
                EXPECT_GT(r->material->color.r, 0.9f) << n.Path();
                EXPECT_LT(r->material->color.b, 0.2f) << n.Path();
            }
            break;
        }
    });
    EXPECT_GE(renderers, 6) << "three beacons, each a pole and a bulb";
}

}  // namespace
}  // namespace aloft
