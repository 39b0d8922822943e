// The default scene flown as a pilot would: a dive into the hills is a crash that the HUD and
// the run's record tell, and the flight starts again at the launch (by itself, or at once with
// the restart key); hands off, the glider lands and stays down; the camera never ends up inside
// the ground looking at the sky.

#include "game/CrashMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/FileRead.h"
#include "platform/devices/InputBindings.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

const Vec3 kUpright{0.0f, -1.0f, 0.0f};
const Vec3 kNoseDown{0.0f, -0.7f, -0.7f};  // the phone's top tipped 45 degrees away

struct DefaultFlight : test::UiFixture {
    // craft: the menu's stored choice (0 the sailplane, 1 the trainer, 2 the hang glider).
    explicit DefaultFlight(int craft = 0) {
        input.SetBindings(
            InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json"));
        if (craft != 0) engine.settings().SetInt("PlayerCraft", craft);
        engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
    }
    CrashMonitor& Monitor() { return Get<CrashMonitor>("Flight"); }
    SceneNode& Aircraft() { return *scene().FindWithTag("Aircraft_Player"); }
    std::string Message() { return Get<Text>("HUD/Message").text; }
    float Ground(Vec3 p) {
        const TerrainTile* tile = TerrainTile::TileAt(scene(), p);
        return tile ? tile->SampleHeight(p) : 0.0f;
    }
    bool Announced(const std::string& start) const {
        for (const auto& a : engine.announcements())
            if (a.message.rfind(start, 0) == 0) return true;
        return false;
    }
    // The follow view: above the ground, with the aircraft well inside the picture (the view
    // looks a second ahead of it, so not at its centre).
    void ExpectCameraSeesTheAircraft() {
        SceneNode& camera = *scene().FindWithTag("MainCamera");
        const Vec3 at = camera.position();
        EXPECT_GE(at.y, Ground(at) + 1.0f) << "the camera is in the ground";
        const Vec3 look = Aircraft().position() - at;
        if (look.Length() > 0.5f) {
            EXPECT_LT(Vec3::Angle(look, camera.forward()), 15.0f);
        }
        // No hill in between (the last fifth may touch the ground the wreck lies on).
        for (float t = 0.05f; t <= 0.8f; t += 0.05f) {
            const Vec3 p = at + look * t;
            EXPECT_GT(p.y, Ground(p)) << "the ground hides the aircraft at " << t;
        }
    }
    // Frames until `done` holds or `seconds` of game time have passed; the seconds taken.
    template <typename Done>
    double RunUntil(Done done, double seconds) {
        const double start = engine.time().time;
        while (!done() && engine.time().time - start < seconds) Frames(1);
        return engine.time().time - start;
    }
};

TEST(CrashMonitor, ADiveIntoTheHillsIsShownAndTheFlightStartsAgainAtTheLaunch) {
    DefaultFlight f;
    const Vec3 launch = f.Aircraft().position();
    f.Frames(30);
    EXPECT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Flying);
    EXPECT_EQ(f.Message(), "");

    f.input.SetAcceleration(kNoseDown);
    f.RunUntil([&] { return f.Monitor().state() == CrashMonitor::FlightState::Crashed; }, 60);
    ASSERT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Crashed);
    EXPECT_EQ(f.Monitor().crashCause().rfind("hit the ground at", 0), 0u);
    EXPECT_TRUE(f.Announced("crash: hit the ground")) << "the run's record tells the crash";
    f.input.SetAcceleration(kUpright);

    // The wreck stays in view while the countdown runs.
    const int reloads = f.engine.reloadCount();
    const float delay = f.Monitor().restartDelay;
    f.Frames(2);
    EXPECT_NE(f.Message().find("Crashed: hit the ground"), std::string::npos) << f.Message();
    EXPECT_NE(f.Message().find("Backspace"), std::string::npos) << f.Message();
    const double waited = f.RunUntil(
        [&] {
            if (f.engine.reloadCount() != reloads) return true;
            f.ExpectCameraSeesTheAircraft();
            const Vec3 wreck = f.Aircraft().position();
            EXPECT_GT(wreck.y, f.Ground(wreck) - 0.5f) << "the wreck sank into the ground";
            return false;
        },
        10);
    EXPECT_NEAR(waited, delay, 0.1);
    EXPECT_TRUE(f.Announced("restart"));

    // Back at the launch, flying again with nothing on the HUD.
    EXPECT_LT(Vec3::Distance(f.Aircraft().position(), launch), 1.0f);
    EXPECT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Flying);
    EXPECT_EQ(f.Message(), "");
    f.Frames(300);
    const RigidBody& body = *f.Aircraft().GetComponent<RigidBody>();
    EXPECT_GT(body.velocity().Length(), 8.0f);
    EXPECT_GT(f.Aircraft().position().y, launch.y - 25.0f);
    EXPECT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Flying);
    f.ExpectCameraSeesTheAircraft();
}

TEST(CrashMonitor, TheRestartKeyFliesAgainAtOnceWhetherCrashedOrNot) {
    for (bool crashFirst : {false, true}) {
        SCOPED_TRACE(crashFirst ? "after a crash" : "in flight");
        DefaultFlight f;
        const Vec3 launch = f.Aircraft().position();
        if (crashFirst) {
            f.input.SetAcceleration(kNoseDown);
            f.RunUntil([&] { return f.Monitor().state() == CrashMonitor::FlightState::Crashed; },
                       60);
            ASSERT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Crashed);
            f.input.SetAcceleration(kUpright);
        } else {
            f.Frames(120);
        }
        EXPECT_GT(Vec3::Distance(f.Aircraft().position(), launch), 10.0f);
        const int reloads = f.engine.reloadCount();
        f.Send([](Input& in) { in.KeyDown("Backspace"); });
        f.Send([](Input& in) { in.KeyUp("Backspace"); });
        EXPECT_EQ(f.engine.reloadCount(), reloads + 1) << "one restart per press";
        EXPECT_LT(Vec3::Distance(f.Aircraft().position(), launch), 1.0f);
        EXPECT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Flying);
    }
}

TEST(CrashMonitor, HandsOffForTenMinutesTheGliderLandsAndStaysDown) {
    DefaultFlight f;
    double landedAt = -1.0;
    Vec3 landedWhere;
    for (int frame = 0; frame < 600 * 60; ++frame) {
        f.Frames(1);
        const Vec3 p = f.Aircraft().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            << "at " << f.engine.time().time << " s";
        ASSERT_NE(f.Monitor().state(), CrashMonitor::FlightState::Crashed)
            << f.Monitor().crashCause() << " at " << f.engine.time().time << " s";
        if (landedAt < 0.0 && f.Monitor().state() == CrashMonitor::FlightState::Landed) {
            landedAt = f.engine.time().time;
            landedWhere = p;
        }
    }
    ASSERT_GT(landedAt, 0.0) << "never landed";
    const Vec3 end = f.Aircraft().position();
    EXPECT_EQ(f.Monitor().state(), CrashMonitor::FlightState::Landed);
    // It lands on a hillside of about 28 degrees; Bullet's default friction (0.25 combined)
    // would let a heavier glider creep down it, so allow a little, not a slide.
    EXPECT_LT(Vec3::Distance(end, landedWhere), 3.0f) << "slid away after landing";
    EXPECT_LT(end.y - f.Ground(end), 1.0f) << "on the ground";
    EXPECT_LT(f.Aircraft().GetComponent<RigidBody>()->velocity().Length(), 0.5f);
    EXPECT_EQ(f.engine.reloadCount(), 0);
    EXPECT_NE(f.Message().find("Landed"), std::string::npos);
    EXPECT_TRUE(f.Announced("landed"));
}

float Heading(const SceneNode& n) {
    const Vec3 f = n.forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

// The hang glider's pilot swings a metre on the hang strap as it shifts: its joints allow that,
// so it is no torn airframe, whichever scene (and crash monitor) it is flown in. Chosen in the
// default scene's menu, a lean of half a second turns it as it does in its own scene.
TEST(CrashMonitor, TheHangGliderChosenInTheMenuTurnsBothWaysAtTheFirstLean) {
    struct Case {
        const char* key;
        float turn;  // sign of the heading change
    };
    // Degrees turned 4.5 s after the key is let go; NaN after a crash.
    auto lean = [](test::UiFixture& f, const char* key) {
        CrashMonitor& monitor = *f.scene().FindComponents<CrashMonitor>().front();
        const SceneNode& wing = *f.scene().FindWithTag("Aircraft_Player");
        f.Frames(60);
        const float before = Heading(wing);
        f.Send([&](Input& in) { in.KeyDown(key); });
        f.Frames(29);  // held 0.5 s
        f.Send([&](Input& in) { in.KeyUp(key); });
        for (int i = 0; i < 270; ++i) {
            f.Frames(1);
            if (monitor.state() == CrashMonitor::FlightState::Crashed) {
                ADD_FAILURE() << monitor.crashCause() << " at " << f.engine.time().time << " s";
                return std::nanf("");
            }
        }
        return Heading(wing) - before;
    };
    for (const Case c : {Case{"Right", 1.0f}, Case{"Left", -1.0f}}) {
        SCOPED_TRACE(c.key);
        DefaultFlight chosen(2);
        ASSERT_EQ(chosen.Aircraft().Path(), "Aircraft/Hang glider/Wing");
        const float turned = lean(chosen, c.key);
        EXPECT_GT(turned * c.turn, 3.0f) << "turned " << turned << " degrees";
        EXPECT_EQ(chosen.Message(), "");

        test::UiFixture own;
        own.input.SetBindings(
            InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json"));
        own.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/hangglider.json");
        EXPECT_NEAR(turned, lean(own, c.key), 1.0f) << "as in its own scene";
    }
}

// Brought to rest on its back or its side, an aircraft has crashed, whatever the speed it came
// down at; on its wheels it has landed. The trainer dropped a metre onto the runway (set on
// its side it falls back onto its wheels).
TEST(CrashMonitor, ComingToRestOnItsBackOrSideIsACrash) {
    struct Case {
        const char* how;
        float roll;  // degrees about the nose
        bool crashed;
        const char* cause;
    };
    const Case cases[] = {
        {"on its wheels", 0.0f, false, ""},
        {"on its back", 180.0f, true, "came to rest on its back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The airfield as authored but for the trainer's pose.
        const std::string file = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/airfield.json";
        std::string text = ReadRegularFile(file, 1 << 20);
        const std::string authored = R"("position": [0, 0.197, -132] })";
        const size_t at = text.find(authored);
        ASSERT_NE(at, std::string::npos) << "the trainer's place in " << file;
        text.replace(
            at, authored.size(),
            R"("position": [0, 1.2, -132], "rotation": [0, 0, )" + std::to_string(c.roll) + "] }");
        test::UiFixture f;
        f.LoadText(text, file);
        f.Start();
        CrashMonitor& monitor = *f.scene().FindComponents<CrashMonitor>().front();
        for (int i = 0; i < 8 * 60 && monitor.state() == CrashMonitor::FlightState::Flying; ++i)
            f.Frames(1);
        if (c.crashed) {
            EXPECT_EQ(monitor.state(), CrashMonitor::FlightState::Crashed);
            EXPECT_EQ(monitor.crashCause(), c.cause);
        } else {
            EXPECT_EQ(monitor.state(), CrashMonitor::FlightState::Landed) << monitor.crashCause();
        }
    }
}

TEST(CrashMonitor, EverythingDrawnAsGroundIsSolid) {
    struct Case {
        const char* where;
        Vec3 at;
    };
    const Case cases[] = {
        {"in the hills", {150, 0, 400}},
        {"on the blended edge", {-2900, 0, 700}},
        {"on the plain beyond the tiles", {5000, 0, -8000}},
    };
    DefaultFlight f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SceneNode& ball = f.scene().CreateNode(std::string("Ball ") + c.where);
        ball.SetPosition({c.at.x, f.Ground(c.at) + 30.0f, c.at.z});
        auto& body = ball.AddComponent<RigidBody>();
        ball.AddComponent<SphereCollider>().radius = 0.5f;
        body.SetAngularDrag(50.0f);
        f.Frames(300);
        const Vec3 p = ball.position();
        EXPECT_NEAR(p.y - f.Ground(p), 0.5f, 0.1f);
    }
}

}  // namespace
}  // namespace aloft
