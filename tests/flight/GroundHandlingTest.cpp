#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/CrashMonitor.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A scene loaded with the player's stored atmosphere: this wind, no thermals.
struct Windy : test::SceneFixture {
    Windy(const std::string& scene, float knots, float fromDegrees) {
        settings.SetInt("ShowThermals", 0);
        settings.SetInt("Thermals", 0);
        settings.SetInt("ShowWind", 0);
        settings.SetFloat("WindSpd", knots);
        settings.SetFloat("WindDir", fromDegrees);
        engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + scene);
    }
};

// Parked on its wheels in 15 kn from any side, the trainer holds its heading and stays put (it
// swung 36-180 degrees into the wind within seconds and was blown over from the quarter). The
// air it feels is the wind at its own height, the grass's surface layer (a third of the 10 m
// wind at 0.2 m); the tyres' grip takes the fin's and fuselage's push. What it still turns, a
// few degrees as it settles onto its wheels in the wind, is the light wheels' joints and
// contacts giving before the solver's iterations have converged.
TEST(GroundHandlingTest, ParkedTrainerHoldsItsHeadingIn15Knots) {
    for (float from : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        Windy w("airfield.json", 15.0f, from);
        SceneNode* fuselage = w.scene().FindPath("Trainer/Fuselage");
        ASSERT_NE(nullptr, fuselage);
        const float heading = fuselage->eulerAngles().y;
        const Vec3 start = fuselage->position();
        float worst = 0.0f;
        for (int i = 0; i < 20 * 60; ++i) {
            w.Frames(1, kDt);
            worst = std::max(worst, std::abs(test::Wrap180(fuselage->eulerAngles().y - heading)));
        }
        EXPECT_LT(worst, 8.0f) << "wind from " << from << ": heading change, degrees";
        const Vec3 moved = fuselage->position() - start;
        EXPECT_LT(std::hypot(moved.x, moved.z), 0.3f) << "wind from " << from << ": moved, m";
        EXPECT_LT(std::abs(test::Wrap180(fuselage->eulerAngles().z)), 15.0f)
            << "wind from " << from << ": on its wheels";
    }
}

// On the airfield in still air, the trainer put on a straight-in approach at idle, hands off,
// from five heights and offsets: it glides down, touches down on the runway on its wheels and
// comes to rest the right way up, every time (it bounced nose first and ended on its back). Not
// yet asserted: that it rolls out straight. Slowing through 10 m/s it ground-loops on to the
// grass beside the runway (once leaning on a wing tip, 31 degrees): the wing's lift unloads the
// mains while the tailplane holds the nose wheel down, and the nose wheel, ahead of the centre
// of gravity, steers it round.
TEST(GroundHandlingTest, TrainerLandsHandsOffAtIdleOnTheRunwayFiveTimesOutOfFive) {
    struct Approach {
        float height, offset;
    };
    for (Approach a : {Approach{12.0f, 0.0f}, Approach{14.0f, 2.0f}, Approach{16.0f, -2.0f},
                       Approach{18.0f, 0.0f}, Approach{20.0f, 1.0f}}) {
        Windy w("airfield.json", 0.0f, 0.0f);
        SceneNode* trainer = w.scene().Find("Trainer");
        SceneNode* fuselage = w.scene().FindPath("Trainer/Fuselage");
        CrashMonitor* monitor = w.scene().FindComponents<CrashMonitor>().front();
        ASSERT_TRUE(trainer && fuselage && monitor);
        trainer->SetPosition({a.offset, a.height, -230.0f});
        for (RigidBody* rb : trainer->GetComponentsInChildren<RigidBody>())
            rb->SetVelocity({0.0f, -1.0f, 13.0f});
        w.Frames(1, kDt);
        EXPECT_EQ(CrashMonitor::FlightState::Flying, monitor->state());
        Vec3 touch{0.0f, 0.0f, -1e9f};
        for (int i = 0; i < 60 * 60 && monitor->state() == CrashMonitor::FlightState::Flying; ++i) {
            w.Frames(1, kDt);
            // On its wheels the fuselage's origin is 0.19-0.21 m up.
            if (touch.z < -1e8f && fuselage->position().y < 0.25f) touch = fuselage->position();
        }
        const std::string where = "from " + std::to_string(a.height) + " m";
        EXPECT_EQ(CrashMonitor::FlightState::Landed, monitor->state())
            << where << ": " << monitor->crashCause();
        EXPECT_LT(std::abs(touch.x), 10.0f) << where << ": touched down on the runway's width";
        EXPECT_GT(touch.z, -150.0f) << where << ": past the threshold";
        EXPECT_LT(touch.z, 100.0f) << where << ": with room to stop";
        EXPECT_LT(std::abs(test::Wrap180(fuselage->eulerAngles().z)), 45.0f)
            << where << ": upright";
        EXPECT_LT(std::abs(test::Wrap180(fuselage->eulerAngles().x)), 20.0f)
            << where << ": not on its nose or tail";
    }
}

// The sailplane on a grass field tilted by `slope` degrees, rising ahead of it (or, `across`,
// to its left), released on it at `speed` along its nose, hands off.
struct OnGrass : test::SceneFixture {
    SceneNode* fuselage = nullptr;
    OnGrass(float slope, float height, float speed, bool across = false) {
        const std::string tilt = across ? "[0, 0, " + std::to_string(-slope) + "]"
                                        : "[" + std::to_string(-slope) + ", 0, 0]";
        LoadText(R"({"settings": {"fixedStep": 0.02, "gravity": [0, -9.81, 0]},
            "objects": [
              {"name": "Ground", "rotation": )" +
                     tilt + R"(, "components": [{"type": "PlaneCollider", "surface": "grass"}]},
              {"name": "Sailplane", "template": "aircraft/sailplane.json",
               "position": [0, )" +
                     std::to_string(height) + R"(, 0], "rotation": )" + tilt + R"(}
            ]})",
                 std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/ground-test.json");
        fuselage = scene().FindPath("Sailplane/Fuselage");
        Start();
        const Vec3 along = fuselage->forward();
        for (RigidBody* rb : scene().FindComponents<RigidBody>()) {
            rb->SetVelocity(along * speed);
            rb->SetAngularVelocity({});
        }
    }
};

// Released just above the grass at 10 m/s (its trim speed), it floats a little and touches
// down at about 9 m/s, then skids on its fuselage to rest within 5-20 m, as a real 2 m model
// does (it slid 59 m on Bullet's default grip), the right way up.
TEST(GroundHandlingTest, SailplaneRollOutOnGrassAt10MetresASecond) {
    OnGrass g(0.0f, 0.1f, 10.0f);
    ASSERT_NE(nullptr, g.fuselage);
    const RigidBody* rb = g.fuselage->GetComponent<RigidBody>();
    float touchZ = 0.0f, touchSpeed = 0.0f;
    bool touched = false;
    for (int i = 0; i < 30 * 60; ++i) {
        g.Frames(1, kDt);
        // Resting on its pod the fuselage's origin is 0.045 m up.
        if (!touched && i > 15 && g.fuselage->position().y < 0.05f) {
            touched = true;
            touchZ = g.fuselage->position().z;
            touchSpeed = rb->velocity().Length();
        }
    }
    ASSERT_TRUE(touched);
    EXPECT_GT(touchSpeed, 8.5f);
    const float rollOut = g.fuselage->position().z - touchZ;
    EXPECT_GT(rollOut, 5.0f);
    EXPECT_LT(rollOut, 20.0f) << "touched down at " << touchSpeed << " m/s";
    EXPECT_LT(rb->velocity().Length(), 0.05f) << "at rest";
    EXPECT_LT(std::abs(test::Wrap180(g.fuselage->eulerAngles().z)), 30.0f) << "upright";
}

// Parked on a 20 degree grass slope, nose uphill or across it, it stays where it was put (on
// Bullet's default grip it slid away from 15 degrees and flew again).
TEST(GroundHandlingTest, SailplaneParkedOn20DegreesStays) {
    for (bool across : {false, true}) {
        OnGrass g(20.0f, 0.06f, 0.0f, across);
        ASSERT_NE(nullptr, g.fuselage);
        g.Frames(60, kDt);  // settles
        const Vec3 start = g.fuselage->position();
        g.Frames(20 * 60, kDt);
        EXPECT_LT((g.fuselage->position() - start).Length(), 0.1f)
            << (across ? "across" : "uphill");
    }
}

}  // namespace
}  // namespace aloft
