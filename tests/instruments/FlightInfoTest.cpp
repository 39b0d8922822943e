/*
 * Flies a scripted glider past the flight panel and checks what the bars, texts, compass, wind
 * arrow and dials show. Panel builds the HUD and the aircraft; its Fly sets the wind and the
 * body's velocity and steps frames, after which the small readers fetch a part's state by name.
 * Most readings depend on time: texts are rewritten only at intervals and the g dial compares
 * successive velocities, so the number of frames flown is part of each case. The angle helpers are
 * static and are also checked directly, without a scene.
 */
#include "instruments/FlightInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "atmosphere/Wind.h"
#include "instruments/Gauge.h"
#include "platform/core/NumberText.h"
#include "platform/core/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/Angles.h"

namespace aloft {
namespace {

// The panel's parts under "HUD/Panel" and a weightless player aircraft "Glider" that flies at
// whatever velocity a test gives it; five dials (airspeed in knots, vertical speed in m/s).
const char* const kPanel = R"(
  {"name": "Panel", "components": [{"type": "RectTransform"},
    {"type": "FlightInfo", "greenFill": "HUD/Panel/Green", "redFill": "HUD/Panel/Red",
     "varioVSpd": "HUD/Panel/VSpd", "varioAlt": "HUD/Panel/Alt", "varioSpd": "HUD/Panel/Spd",
     "compBase": "HUD/Panel/Card", "needle": "HUD/Panel/Needle", "arrow_Wind": "HUD/Panel/Arrow",
     "airspeedGauge": "HUD/Panel/AirspeedDial", "altGauge": "HUD/Panel/AltDial",
     "vSpdGauge": "HUD/Panel/VSpdDial", "gforceGauge": "HUD/Panel/GDial",
     "windAngleGauge": "HUD/Panel/WindDial" ROTATE}],
   "children": [
     {"name": "Green", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
     {"name": "Red", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
     {"name": "VSpd", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "Alt", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "Spd", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "Card", "components": [{"type": "RectTransform"}]},
     {"name": "Needle", "components": [{"type": "RectTransform"}]},
     {"name": "Arrow", "components": [{"type": "RectTransform"}]},
     {"name": "AirspeedDial", "components": [{"type": "Gauge", "spdunits": "knots"}]},
     {"name": "AltDial", "components": [{"type": "Gauge"}]},
     {"name": "VSpdDial", "components": [{"type": "Gauge", "spdunits": "ms"}]},
     {"name": "GDial", "components": [{"type": "Gauge"}]},
     {"name": "WindDial", "components": [{"type": "Gauge"}]}]})";

// The tag is how the panel finds the aircraft when no rig hands it one. The height of 120 is what
// the altitude text shows in level flight.
const char* const kGlider = R"({"name": "Glider", "tag": "Aircraft_Player", "position": [0, 120, 0],
    "components": [{"type": "RigidBody", "useGravity": false}]})";

// info and body are borrowed from the scene in f: they are valid only while their nodes live, and
// body must not be used after the glider is destroyed.
struct Panel {
    test::UiFixture f;
    FlightInfo* info = nullptr;
    RigidBody* body = nullptr;

    explicit Panel(bool rotateBase = false) {
        std::string panel = kPanel;
        // ROTATE stands where another property may follow, so the replacement brings its own
        // comma. It has to be replaced in both cases, as the bare word is not valid JSON.
        panel.replace(panel.find("ROTATE"), 6, rotateBase ? R"(, "rotateBase": true)" : "");
        f.LoadUi(panel, kGlider);
        info = &f.Get<FlightInfo>("HUD/Panel");
        body = f.Node("Glider").GetComponent<RigidBody>();
    }
    // Frames at 60 a second at this velocity through this base wind.
    void Fly(Vec3 velocity, Vec3 wind = {}, int frames = 1) {
        // The wind is static and outlasts a fixture, so it is set on every call and a default
        // argument means calm, not the previous test's wind.
        Wind::globalWind = wind;
        for (int i = 0; i < frames; ++i) {
            // Set again before each frame, so that nothing the physics does to the body in one
            // frame carries into the next.
            body->SetVelocity(velocity);
            f.Frames(1);
        }
    }
    std::string TextOf(const char* name) {
        return f.Get<aloft::Text>(std::string("HUD/Panel/") + name).text;
    }
    float Fill(const char* name) {
        return f.Get<Image>(std::string("HUD/Panel/") + name).fillAmount();
    }
    // Wrapped so that a quarter turn clockwise reads -90 and not 270.
    float RotZ(const char* name) {
        return test::Wrap180(f.Node(std::string("HUD/Panel/") + name).localEulerAngles().z);
    }
    // The number handed to the dial, in the dial's own unit.
    float Dial(const char* name) { return f.Get<Gauge>(std::string("HUD/Panel/") + name).value; }
};

TEST(FlightInfoTest, TakesThePlayersAircraftWhenNoRigHandsItOne) {
    // The scene has no camera rig, so the panel has to look for the aircraft itself.
    Panel p;
    EXPECT_EQ(p.info->rbObj.get(), p.body);
}

TEST(FlightInfoTest, TheCameraRigHandsItTheWatchedBody) {
    test::UiFixture f;
    // Both aircraft are present, so a panel that searched for itself would pick the glider. It
    // names none of its parts either and has to start with them all unset.
    f.LoadUi(
        R"({"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "FlightInfo"}]})",
        std::string(kGlider) + R"(,
        {"name": "Intruder", "tag": "Aircraft_AI", "components": [{"type": "RigidBody", "useGravity": false}]},
        {"name": "Camera", "components": [{"type": "Camera"},
          {"type": "CamControl", "findAI": true, "fInfo": "HUD/Panel"}]})");
    EXPECT_EQ(f.Get<FlightInfo>("HUD/Panel").rbObj.get(),
              f.Node("Intruder").GetComponent<RigidBody>())
        << "the rig's choice, not the player the panel would have taken";
}

TEST(FlightInfoTest, ASteadyClimbOrSinkFillsOneBarAndShowsTheSignedSpeed) {
    // A full bar is 10 m/s: 2.5 fills 0.25 of the green one and -4 fills 0.4 of the red one, while
    // -15 would be 1.5 and stops at 1. The bar opposite to the motion stays empty.
    struct Case {
        float vy;
        const char* text;
        float green, red;
    } cases[] = {
        {2.5f, "+2.5", 0.25f, 0.0f},
        {-15.0f, "-15.0", 0.0f, 1.0f},  // clamped at a full bar
        {0.0f, "0.0", 0.0f, 0.0f},
        {0.02f, "0.0", 0.002f, 0.0f},  // no sign on a climb that rounds to nothing
        {-4.0f, "-4.0", 0.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        Panel p;
        // 200 frames are over three seconds, time for the bars and the text to settle.
        p.Fly({0, c.vy, 10}, {}, 200);
        EXPECT_EQ(p.TextOf("VSpd"), c.text);
        EXPECT_NEAR(p.Fill("Green"), c.green, 1e-4);
        EXPECT_NEAR(p.Fill("Red"), c.red, 1e-4);
    }
}

TEST(FlightInfoTest, AirspeedIsThroughTheBaseWindInKmPerHour) {
    // Airspeed is the velocity less the wind: 20 - (-5) = 25 m/s, and 25 * 3.6 = 90 km/h. The text
    // shows km/h while the dial, set to knots, gets the same speed times 1.94.
    struct Case {
        Vec3 wind;
        const char* kph;
        float knots;
    } cases[] = {
        {{0, 0, -5}, "90", 25 * 1.94f},  // 20 m/s into a 5 m/s headwind
        {{0, 0, 5}, "54", 15 * 1.94f},   // the same wind from behind
        {{0, 0, 0}, "72", 20 * 1.94f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kph);
        Panel p;
        // A third of a second, well past the 0.1 s between text updates.
        p.Fly({0, 0, 20}, c.wind, 20);
        EXPECT_EQ(p.TextOf("Spd"), c.kph);
        EXPECT_EQ(p.TextOf("Alt"), "120");
        EXPECT_NEAR(p.Dial("AirspeedDial"), c.knots, 1e-3) << "in the dial's own unit";
    }
}

TEST(FlightInfoTest, TheCompassAndTheWindArrowAreNorthUp) {
    // Positive z angles turn counter-clockwise. A fixed card needs the needle turned by minus the
    // heading, a fixed needle the card by plus the heading; for 270 the needle's -270 is the same
    // as 90.
    struct Case {
        bool rotateBase;
        float heading;
        const char* turned;
        float deg;
    } cases[] = {
        {false, 90, "Needle", -90},
        {true, 90, "Card", 90},
        {false, 0, "Needle", 0},
        {false, 270, "Needle", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Panel p(c.rotateBase);
        p.body->SetRotation(Quat::Euler(0, c.heading, 0));
        // The body stands still, so the heading can only come from its rotation and not from its
        // direction of travel.
        p.Fly({0, 0, 0}, {1, 0, 0}, 2);
        EXPECT_NEAR(test::Wrap180(p.RotZ(c.turned) - c.deg), 0, 1e-3);
        // Only one of the two parts turns; the other keeps its angle of 0.
        EXPECT_NEAR(p.RotZ(c.rotateBase ? "Needle" : "Card"), 0, 1e-3);
        // The same 90 at each heading: the arrow shows the wind on a north-up map and not relative
        // to the nose.
        EXPECT_NEAR(p.RotZ("Arrow"), 90, 1e-3)
            << "wind towards +x turns the down arrow to the right";
    }
    Panel p;
    p.Fly({0, 0, 10}, {0, 0, 0}, 2);
    EXPECT_FALSE(p.f.Node("HUD/Panel/Arrow").activeSelf()) << "calm: no arrow to mislead";
    // One frame of wind has to be enough to bring the hidden arrow back.
    p.Fly({0, 0, 10}, {0, 0, 3}, 1);
    EXPECT_TRUE(p.f.Node("HUD/Panel/Arrow").activeSelf());
    // The difference is wrapped, not the angle, because half a turn may read as 180 or -180.
    EXPECT_NEAR(test::Wrap180(p.RotZ("Arrow") - 180), 0, 1e-3) << "blowing north: it points up";
}

TEST(FlightInfoTest, VectorToRotIsSignedCounterClockwiseFromTheReference) {
    // Angles are measured from straight down, {0, -1}: {1, -1} lies halfway towards the right and
    // gives 45, {1, 0} gives 90. A zero vector has no direction and gives 0, and the exact
    // opposite gives 180, not -180.
    struct Case {
        Vec2 v;
        float deg;
    } cases[] = {
        {{1, 0}, 90}, {{-1, 0}, -90}, {{0, -1}, 0}, {{0, 1}, 180}, {{0, 0}, 0}, {{1, -1}, 45},
    };
    for (const Case& c : cases) EXPECT_NEAR(FlightInfo::VectorToRot(c.v, {0, -1}), c.deg, 1e-3);
}

TEST(FlightInfoTest, TextsRefreshAtMostTenTimesASecond) {
    Panel p;
    // Six frames of 1/60 s come to 0.1 s only within rounding; the seventh puts the first write
    // beyond doubt.
    p.Fly({0, 0, 20}, {}, 7);  // past 0.1 s: written
    const std::string first = p.TextOf("Spd");
    EXPECT_EQ(first, "72");
    p.Fly({0, 0, 30}, {}, 3);  // 0.05 s later: held
    EXPECT_EQ(p.TextOf("Spd"), first);
    // With the three frames before, seven at the new speed, about 0.117 s, so a refresh has fallen
    // due: 30 * 3.6 = 108.
    p.Fly({0, 0, 30}, {}, 4);
    EXPECT_EQ(p.TextOf("Spd"), "108");
}

TEST(FlightInfoTest, FeedsItsDialsTheFlightInTheirUnits) {
    Panel p;
    p.Fly({0, 3, 20}, {0, 0, -5}, 30);
    EXPECT_NEAR(p.Dial("VSpdDial"), 3.0f, 1e-4);
    // Compared with the body's present height and not 120, since climbing at 3 m/s for half a
    // second has raised it.
    EXPECT_NEAR(p.Dial("AltDial"), p.body->node().position().y, 1e-3)
        << "no ground below: the height";
    EXPECT_NEAR(p.Dial("GDial"), 1.0f, 1e-3) << "steady flight: one g";
    EXPECT_NEAR(p.Dial("WindDial"), 0.0f, 1e-3) << "a headwind is on the nose";

    // Pulling up: 9.81 m/s^2 more upwards over a frame reads 2 g.
    const float dt = 1.0f / 60.0f;
    // One frame only: the g reading comes from the change in velocity, 9.81 * dt over dt, which
    // adds one g to the steady one. A second frame at this velocity would bring it back to 1.
    p.Fly({0, 3 + 9.81f * dt, 20}, {0, 0, -5});
    EXPECT_NEAR(p.Dial("GDial"), 2.0f, 1e-2);

    // The angle points to where the wind comes from, positive to the right of the nose. Flying
    // north, a wind towards -x comes from the right, 90; one from behind gives 180; calm gives 0.
    struct Case {
        Vec3 wind;
        float deg;
    } cases[] = {{{-5, 0, 0}, 90}, {{5, 0, 0}, -90}, {{0, 0, 5}, 180}, {{0, 0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(FlightInfo::WindAngleFromNose({0, 0, 1}, c.wind), c.deg, 1e-3);
    EXPECT_NEAR(FlightInfo::WindAngleFromNose({1, 0, 0}, {0, 0, -5}), -90, 1e-3)
        << "flying east, a wind from the north comes from the left";
}

// Over hills the panel's height is the height above the ground, as the dial's: not the height
// above the plain.
TEST(FlightInfoTest, ThePanelsHeightIsAboveTheGroundAsTheDials) {
    // Built by hand because Panel has no way to add the hills to its scene.
    test::UiFixture f;
    std::string panel = kPanel;
    panel.replace(panel.find("ROTATE"), 6, "");
    f.LoadUi(panel, std::string(kGlider) + R"(, {"name": "Hills", "position": [-500, 0, -500],
        "components": [{"type": "TerrainTile", "size": [1000, 100, 1000], "seed": 4,
                        "resolution": 65, "flatRadius": 0}]})");
    // Ten frames, about 0.17 s, take the altitude text past its first refresh.
    f.Frames(10);
    const float agl = f.Get<Gauge>("HUD/Panel/AltDial").value;
    // The glider hangs at 120, so a reading this low proves the ground is raised; over flat ground
    // the two kinds of height would agree and the next check would show nothing.
    EXPECT_LT(agl, 119.0f) << "the ground under the glider is above the plain";
    // The text is the dial's height rounded to whole metres, so both have to come from the same
    // measurement.
    EXPECT_EQ(f.Get<aloft::Text>("HUD/Panel/Alt").text, FormatNumber(agl, "0"));
}

TEST(FlightInfoTest, WithoutABodyThePanelKeepsItsLastState) {
    Panel p;
    p.Fly({0, 2.5f, 10}, {}, 200);
    // From here only the HUD is read, as p.body no longer points to a living component.
    p.f.scene().Destroy(p.body->node());
    // Half a second is several text intervals, so a panel still writing without a body would have
    // replaced the old readings by now.
    p.f.Frames(30);
    EXPECT_EQ(p.TextOf("VSpd"), "+2.5");
    EXPECT_NEAR(p.Fill("Green"), 0.25f, 1e-3);
}

}  // namespace
}  // namespace aloft
