// Loads assets/scenes/default.json as the game does and checks that its HUD, pilot and camera
// are wired to each other: the sliders drive the channels, the buttons and keys reach their
// operations, the layout holds on other screens, and the camera follows the sailplane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "atmosphere/Wind.h"
#include "atmosphere/WindSound.h"
#include "flight/FluidEffector3.h"
#include "game/PanelToggle.h"
#include "game/SettingsManager.h"
#include "input/ChannelGate.h"
#include "input/InputManager.h"
#include "input/RudderStick.h"
#include "input/SwipeArea.h"
#include "input/VirtualJoystick.h"
#include "instruments/FlightInfo.h"
#include "instruments/Gauge.h"
#include "instruments/Vario.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/devices/InputBindings.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "views/CamControl.h"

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
    // Presses a slider's track where `value` lies (the handle's travel is its parent's width).
    void PressSlider(const std::string& path, float value) {
        const Slider& slider = Get<Slider>(path);
        const Box track = BoxOf(path + "/Handle Area");
        const float t = (value - slider.minValue) / (slider.maxValue - slider.minValue);
        Click({track.min.x + t * (track.max.x - track.min.x), track.Centre().y});
    }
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

// In flight the dials turn, the numbers change and objects come and go, but no rectangle of the
// HUD moves: its layout is kept from frame to frame.
TEST(DefaultScene, TheHudInFlightLaysNothingOutOnceItHasBeenLaidOut) {
    DefaultScene d;
    d.Load();
    d.Frames(60);
    const uint64_t before = RectTransform::layoutsWorkedOut();
    d.Frames(300);
    EXPECT_EQ(RectTransform::layoutsWorkedOut(), before);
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
    EXPECT_EQ(dot.anchoredPosition(), Vec2(0, 0));
    EXPECT_EQ(readout.text, "roll 0\u00b0  pitch 0\u00b0");

    // Rolled 15 degrees right and tipped 15 degrees back (nose up): the dot goes right and down.
    const float r = 15.0f / 57.2957795f;
    f.input.SetAcceleration(
        {std::sin(r), -std::cos(r) * std::cos(-r), -std::cos(r) * std::sin(-r)});
    f.Frames(1);
    EXPECT_GT(dot.anchoredPosition().x, 5.0f);
    EXPECT_LT(dot.anchoredPosition().y, -5.0f);
    EXPECT_EQ(readout.text, "roll 15\u00b0  pitch -15\u00b0");

    // Calibrate: this tilt is level now, and the HUD says so for a moment.
    f.Click(f.BoxOf("HUD/TiltPanel/Calibrate").Centre());
    f.Frames(1);
    EXPECT_EQ(hint.text, "Level set");
    EXPECT_NEAR(dot.anchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(dot.anchoredPosition().y, 0.0f, 1e-3f);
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
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {1024, 600}, {800, 480}};
    // The hidden joystick is left out: a scene that shows it moves the map aside.
    const std::string controls[] = {"HUD/Swipe", "HUD/Throttle",  "HUD/Rudder",   "HUD/Map",
                                    "HUD/View",  "HUD/TiltPanel", "HUD/TiltView", "HUD/Title",
                                    "HUD/Hint",  "HUD/WindButton"};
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

// The HUD is authored at 1280 x 720 and scales with the screen: a phone's 2340 x 1080 draws it
// half as large again, so a finger finds the same controls, and touches land where they show.
TEST(DefaultScene, OnAPhoneTheHudIsHalfAsLargeAgainAndTakesTouchesWhereItIsDrawn) {
    DefaultScene f;
    Canvas::SetScreenSize(2340, 1080);
    ASSERT_NO_FATAL_FAILURE(f.Load());
    for (const char* canvas : {"HUD", "Menu"})
        EXPECT_FLOAT_EQ(f.Get<Canvas>(canvas).effectiveScaleFactor(), 1.5f) << canvas;
    struct Sized {
        const char* path;
        Vec2 units;
    };
    for (const Sized& c : {Sized{"HUD/Throttle", {44, 240}}, Sized{"HUD/Rudder", {420, 40}},
                           Sized{"HUD/TiltPanel/TiltSens", {190, 20}}}) {
        const Box box = f.BoxOf(c.path);
        EXPECT_NEAR(box.max.x - box.min.x, 1.5f * c.units.x, 1e-2f) << c.path;
        EXPECT_NEAR(box.max.y - box.min.y, 1.5f * c.units.y, 1e-2f) << c.path;
    }

    auto tap = [&](Vec2 p) {
        f.Send([p](Input& in) {
            in.TouchDown(7, p);
            in.TouchUp(7, p);
        });
    };
    tap(f.BoxOf("HUD/WindButton").Centre());
    EXPECT_TRUE(f.Node("HUD/WindPanel").activeInHierarchy());
    // A quarter along the tilt slider's handle travel.
    const Box track = f.BoxOf("HUD/TiltPanel/TiltSens/Handle Area");
    tap({track.min.x + 0.25f * (track.max.x - track.min.x), track.Centre().y});
    EXPECT_NEAR(f.Get<Slider>("HUD/TiltPanel/TiltSens").value(), 0.25f, 0.01f);
    // The rudder held at its right end by a finger.
    const Box rudder = f.BoxOf("HUD/Rudder/Handle Area");
    f.Send([&](Input& in) { in.TouchDown(8, {rudder.max.x - 1, rudder.Centre().y}); });
    f.Frames(1);
    EXPECT_GT(f.Channel(4), 0.95f);
    f.Send([](Input& in) { in.TouchCancel(8); });
    tap(f.BoxOf("Menu/MenuButton").Centre());
    EXPECT_TRUE(f.Node("Menu/MenuPanel").activeInHierarchy());
}

TEST(DefaultScene, TheWindButtonOpensTheAtmospherePanelWhoseControlsSetTheWind) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    auto& settings = f.Get<SettingsManager>("Atmosphere");
    auto& wind = f.Get<Wind>("Atmosphere");
    const std::string panel = "HUD/WindPanel/";
    EXPECT_EQ(settings.wind.get(), &wind);
    EXPECT_EQ(settings.sldr_WindSpd.get(), &f.Get<Slider>(panel + "WindSpd"));
    EXPECT_EQ(settings.sldr_WindDir.get(), &f.Get<Slider>(panel + "WindDir"));
    EXPECT_EQ(settings.txt_WindSpd.get(), &f.Get<Text>(panel + "WindSpdValue"));
    EXPECT_EQ(settings.txt_WindDir.get(), &f.Get<Text>(panel + "WindDirValue"));
    EXPECT_EQ(settings.tgl_ShowThermals.get(), &f.Get<Toggle>(panel + "ShowThermals"));
    EXPECT_EQ(settings.tgl_Thermals.get(), &f.Get<Toggle>(panel + "Thermals"));
    EXPECT_EQ(settings.tgl_ShowWind.get(), &f.Get<Toggle>(panel + "ShowWind"));
    EXPECT_TRUE(wind.initComplete());
    EXPECT_GT(wind.numFluidEff(), 0) << "the sailplane's parts get the wind";

    // Closed at first; the button opens it, showing the first run's calm.
    SceneNode& open = f.Node("HUD/WindPanel");
    EXPECT_FALSE(open.activeInHierarchy());
    auto& buttonLabel = f.Get<Text>("HUD/WindButton/Label");
    EXPECT_EQ(buttonLabel.text, "Wind");
    f.Click(f.BoxOf("HUD/WindButton").Centre());
    ASSERT_TRUE(open.activeInHierarchy());
    EXPECT_EQ(buttonLabel.text, "Close");
    EXPECT_EQ(f.Get<Text>(panel + "WindSpdValue").text, "0.0 kn");
    EXPECT_EQ(f.Get<Text>(panel + "WindDirValue").text, "0\u00b0");

    // 10 knots from 270 degrees, set by pointer as a player would: the air moves toward +x at
    // 10 / 1.94 m/s, every part of the sailplane feels it, and the settings are stored.
    f.PressSlider(panel + "WindSpd", 10.0f);
    f.PressSlider(panel + "WindDir", 270.0f);
    EXPECT_EQ(f.Get<Text>(panel + "WindSpdValue").text, "10.0 kn");
    EXPECT_EQ(f.Get<Text>(panel + "WindDirValue").text, "270\u00b0");
    EXPECT_NEAR(f.settings.GetFloat("WindSpd"), 10.0f, 0.07f);
    EXPECT_NEAR(f.settings.GetFloat("WindDir"), 270.0f, 0.8f);
    f.Frames(1);
    EXPECT_NEAR(Wind::globalWind.x, 10.0f / 1.94f, 0.05f);
    EXPECT_NEAR(Wind::globalWind.z, 0.0f, 0.1f);
    const Vec3 felt = f.Node("Aircraft/Sailplane/Fuselage").GetComponent<FluidEffector3>()->wind;
    EXPECT_GT(felt.x, 3.0f) << "the fuselage, 200 m over the hills, is in the wind";

    // The switches store at once; the streams and markers follow them.
    for (const char* t : {"ShowWind", "ShowThermals", "Thermals"}) {
        SCOPED_TRACE(t);
        f.Click(f.BoxOf(panel + t).Centre());
        EXPECT_TRUE(f.Get<Toggle>(panel + t).isOn());
        EXPECT_EQ(f.settings.GetInt(t), 1);
    }
    EXPECT_TRUE(wind.useWindStreams);
    EXPECT_TRUE(f.Node("Atmosphere/WS_0").activeSelf()) << "the streams show at once";
    EXPECT_TRUE(wind.showThermals);
    EXPECT_FALSE(wind.thermals) << "thermals come with the next load";

    // The open panel takes presses between its controls: they do not swipe the camera.
    const Box box = f.BoxOf("HUD/WindPanel");
    f.PointerDown({box.min.x + 4, box.min.y + 4});
    EXPECT_FALSE(SwipeArea::swiping);
    f.PointerUp({box.min.x + 4, box.min.y + 4});

    f.Click(f.BoxOf("HUD/WindButton").Centre());
    EXPECT_FALSE(open.activeInHierarchy());
    EXPECT_EQ(buttonLabel.text, "Wind");
}

TEST(DefaultScene, StoredWindAndThermalsComeBackWithStreamsMarkersAndLift) {
    DefaultScene f;
    f.settings.SetInt("ShowThermals", 1);
    f.settings.SetInt("Thermals", 1);
    f.settings.SetFloat("WindSpd", 10.0f);
    f.settings.SetFloat("WindDir", 270.0f);
    f.settings.SetInt("ShowWind", 1);
    ASSERT_NO_FATAL_FAILURE(f.Load());
    Wind& wind = f.Get<Wind>("Atmosphere");
    EXPECT_EQ(f.Get<Text>("HUD/WindPanel/WindSpdValue").text, "10.0 kn");
    ASSERT_TRUE(wind.thermals);

    // The thermals stand round the sailplane, each marked, each lifting at its core.
    int placed = 0;
    const Vec3 glider = f.Node("Aircraft/Sailplane/Fuselage").position();
    for (size_t i = 0; i < wind.thermal().size(); ++i) {
        const Wind::Thermal& t = wind.thermal()[i];
        if (!t.active) continue;
        ++placed;
        SCOPED_TRACE(i);
        EXPECT_TRUE(f.Node("Atmosphere/TM_" + std::to_string(i)).activeSelf());
        EXPECT_LT(std::hypot(t.startPoint.x - glider.x, t.startPoint.z - glider.z), 1000.0f);
        EXPECT_GT(t.endPoint.x, t.startPoint.x) << "leaning downwind, toward +x";
        const Vec3 core = Wind::PointBetween(t.endPoint, t.startPoint, 0.3f);
        const Vec3 calm = wind.GetWorldPosWind(core + Vec3(0, 0, 2 * t.boundingRadius + 50));
        EXPECT_GT(wind.GetWorldPosWind(core).y, calm.y + 0.5f * t.strength);
    }
    EXPECT_GE(placed, 4) << "most slots find sunny ground";

    // The streams drift with the wind round the camera.
    SceneNode& stream = f.Node("Atmosphere/WS_0");
    ASSERT_TRUE(stream.activeSelf());
    f.Frames(2);  // seeded round the camera
    const Vec3 before = stream.position();
    f.Frames(30);
    EXPECT_GT(stream.position().x - before.x, 1.5f) << "half a second at 5 m/s toward +x";
}

TEST(DefaultScene, TheSailplaneSoundsTheAirToTheCamerasListener) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    SceneNode* camera = f.scene().FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetComponent<AudioListener>(), nullptr);
    auto& sound = f.Get<WindSound>("Aircraft/Sailplane/Fuselage");
    ASSERT_EQ(sound.audioSource().size(), size_t(WindSound::kBankClips));
    // Gliding at about 10 m/s: x = 0.2, the slow band louder than the next, the fast one silent.
    f.Frames(30);
    const AudioSource& slow = *sound.audioSource()[0].get();
    const AudioSource& mid = *sound.audioSource()[1].get();
    EXPECT_GT(slow.volume(), mid.volume());
    EXPECT_GT(mid.volume(), 0.0f);
    EXPECT_EQ(sound.audioSource()[2].get()->volume(), 0.0f);
    EXPECT_NEAR(slow.pitch(), 0.64f, 0.02f);
}

TEST(DefaultScene, TheInstrumentsShowTheSailplanesFlightClearOfEveryControl) {
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {1024, 600}};
    // Everything that takes the pointer or holds text, the open atmosphere panel included; the
    // swipe area is left out: the instruments lie over it and let presses through.
    const std::string controls[] = {
        "HUD/Throttle",   "HUD/Throttle/Label", "HUD/Rudder",   "HUD/Rudder/Label", "HUD/Map",
        "HUD/View",       "HUD/TiltPanel",      "HUD/TiltView", "HUD/Title",        "HUD/Hint",
        "HUD/WindButton", "HUD/WindPanel",      "HUD/Message"};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        DefaultScene f;
        Canvas::SetScreenSize(screen.x, screen.y);
        ASSERT_NO_FATAL_FAILURE(f.Load());
        f.Get<PanelToggle>("HUD/WindButton").Show();
        f.Frames(1);
        for (const char* part : {"HUD/FlightPanel/Panel", "HUD/FlightPanel/Dials"}) {
            const Box box = f.BoxOf(part);
            EXPECT_TRUE(box.min.x >= 0 && box.min.y >= 0 && box.max.x <= screen.x &&
                        box.max.y <= screen.y)
                << part << " leaves the screen";
            for (const std::string& c : controls)
                EXPECT_FALSE(box.Overlaps(f.BoxOf(c))) << part << " covers " << c;
        }
        f.scene().ForEachNode([](SceneNode& n) {
            if (!n.IsDescendantOf(*n.scene().FindPath("HUD/FlightPanel"))) return;
            for (Graphic* g : n.GetComponents<Graphic>())
                EXPECT_FALSE(g->raycastTarget) << n.Path() << " takes the pointer";
        });
    }

    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    f.Frames(120);
    const FlightInfo& panel = f.Get<FlightInfo>("HUD/FlightPanel");
    EXPECT_EQ(panel.rbObj.get(), f.Node("Aircraft/Sailplane/Fuselage").GetComponent<RigidBody>())
        << "handed over by the camera rig";
    // Gliding at about 10 m/s over the valley, a little under 1 g at most in the launch's dip.
    EXPECT_NEAR(f.Get<Gauge>("HUD/FlightPanel/Dials/Airspeed").value_LP, 36, 8);
    EXPECT_GT(f.Get<Gauge>("HUD/FlightPanel/Dials/Height").value_LP, 50);
    EXPECT_NEAR(f.Get<Gauge>("HUD/FlightPanel/Dials/Vario").value_LP, -0.7, 1.0);
    EXPECT_NEAR(f.Get<Gauge>("HUD/FlightPanel/Dials/Load").value_LP, 1.0, 0.3);
    EXPECT_EQ(f.Get<Text>("HUD/FlightPanel/Dials/Airspeed/Unit").text, "km/h");
    EXPECT_NE(f.Get<Text>("HUD/FlightPanel/Panel/Spd").text, "");

    const Vario& vario = f.Get<Vario>("Aircraft/Sailplane/Fuselage/Vario");
    ASSERT_NE(vario.audioSource(), nullptr);
    EXPECT_TRUE(vario.audioSource()->isPlaying());
    EXPECT_NEAR(vario.audioSource()->pitch(), 1.0f + 0.08f * vario.vSpd_In(), 1e-5);
}

// The HUD scales so that the screen is at least 1280 x 720 units: the open panel has room
// beside every control on small, large and portrait screens alike.
TEST(DefaultScene, TheAtmospherePanelKeepsToTheTopLeftClearOfTheSliders) {
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {1024, 600},
                            {800, 480},  {640, 480},   {720, 1280}};
    const std::string controls[] = {
        "HUD/Throttle", "HUD/Throttle/Label", "HUD/Rudder", "HUD/Rudder/Label", "HUD/TiltPanel",
        "HUD/Joystick", "HUD/TiltView",       "HUD/Title",  "HUD/Hint",         "HUD/WindButton"};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        DefaultScene f;
        Canvas::SetScreenSize(screen.x, screen.y);
        ASSERT_NO_FATAL_FAILURE(f.Load());
        f.Get<PanelToggle>("HUD/WindButton").Show();
        f.Frames(1);
        const Box panel = f.BoxOf("HUD/WindPanel");
        EXPECT_TRUE(panel.min.x >= 0 && panel.min.y >= 0 && panel.max.x <= screen.x &&
                    panel.max.y <= screen.y)
            << "the panel leaves the screen";
        for (const std::string& c : controls)
            EXPECT_FALSE(panel.Overlaps(f.BoxOf(c))) << "the panel covers " << c;
    }
}

TEST(DefaultScene, TheFollowViewWatchesTheSailplaneFromBehind) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    f.Frames(180);
    SceneNode* fuselage = f.scene().FindWithTag("Aircraft_Player");
    SceneNode* camera = f.scene().FindWithTag("MainCamera");
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(fuselage->Path(), "Aircraft/Sailplane/Fuselage");
    EXPECT_EQ(f.settings.GetInt("Cam"), 0);

    Vec3 heading = fuselage->forward();
    heading.y = 0.0f;
    heading = heading.Normalized();
    const Vec3 offset = fuselage->position() - camera->position();
    // 5 m behind along the smoothed flight path and 0.9 m above it, the position smoothing's
    // lag of a 10 m/s glide (0.2 m) and a little of the sink.
    EXPECT_GT(Vec3::Dot(offset, heading), 4.0f);
    EXPECT_LT(Vec3::Dot(offset, heading), 6.0f);
    EXPECT_NEAR(-offset.y, 0.9f, 0.6f);
    // Looking a second ahead of it, with the sailplane a little below the middle of the picture.
    EXPECT_LT(Vec3::Angle(offset, camera->forward()), 15.0f) << "the sailplane is in view";
    EXPECT_GT(Vec3::Dot(camera->forward(), heading), 0.9f);
}

TEST(DefaultScene, TheViewButtonCyclesTheViewsAndTheMapFollowsTheSailplane) {
    DefaultScene f;
    ASSERT_NO_FATAL_FAILURE(f.Load());
    f.Frames(2);
    auto& rig = f.Get<CamControl>("Camera");
    const std::string names[] = {"View: Pilot", "View: Onboard", "View: Orbit", "View: Follow"};
    for (int i = 0; i < 4; ++i) {
        f.Click(f.BoxOf("HUD/View").Centre());
        EXPECT_EQ(rig.cam(), (i + 1) % 4);
        EXPECT_EQ(f.Get<Text>("HUD/View/Label").text, names[i]);
    }
    const Vec3 glider = f.scene().FindWithTag("Aircraft_Player")->position();
    const Vec3 map = f.Node("MapCamera").position();
    EXPECT_NEAR(map.x, glider.x, 0.5f);
    EXPECT_NEAR(map.z, glider.z, 0.5f);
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
