#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CrashMonitor.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Slider.h"
#include "systems/SimplePropEngine.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The airfield scene flown hands off on the throttle slider alone (-1 idle .. +1 full), as a
// pilot on the HUD would; one sample of the fuselage a frame.
struct Airfield : test::SceneFixture {
    struct Sample {
        float t, y, z, vy, airspeed;
    };
    Scene* s = nullptr;
    SceneNode* fuselage = nullptr;
    Slider* throttle = nullptr;
    std::vector<Sample> log;

    Airfield() {
        engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/airfield.json");
        s = &scene();
        fuselage = s->FindPath("Trainer/Fuselage");
        throttle = s->FindPath("HUD/Throttle")->GetComponent<Slider>();
    }
    void Fly(float seconds) {
        const RigidBody* rb = fuselage->GetComponent<RigidBody>();
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            Frames(1, kDt);
            const Vec3 p = fuselage->position();
            log.push_back({static_cast<float>(s->time().time), p.y, p.z, rb->velocity().y,
                           rb->velocity().Length()});
        }
    }
    // Means over [from, to) seconds of game time.
    float MeanVy(float from, float to) const { return Mean(from, to, &Sample::vy); }
    float MeanAirspeed(float from, float to) const { return Mean(from, to, &Sample::airspeed); }
    float Mean(float from, float to, float Sample::*field) const {
        double sum = 0.0;
        int n = 0;
        for (const Sample& x : log)
            if (x.t >= from && x.t < to) {
                sum += x.*field;
                ++n;
            }
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
};

TEST(TrainerFlightTest, TakesOffOnFullThrottleClimbsCruisesAndGlidesAtIdle) {
    Airfield a;
    ASSERT_NE(nullptr, a.fuselage);
    ASSERT_NE(nullptr, a.throttle);
    ASSERT_NE(nullptr, a.fuselage->GetComponentInChildren<SimplePropEngine>());
    a.Fly(1.0f);  // settles on its wheels
    const float groundY = a.fuselage->position().y;
    const float startZ = a.fuselage->position().z;
    EXPECT_NEAR(0.0f, a.log.back().airspeed, 0.05f) << "at rest on the runway";

    a.throttle->SetValue(1.0f);
    a.Fly(24.0f);
    float liftOffT = -1.0f, liftOffZ = 0.0f;
    for (const auto& x : a.log)
        if (x.y > groundY + 0.3f) {
            liftOffT = x.t;
            liftOffZ = x.z;
            break;
        }
    ASSERT_GT(liftOffT, 0.0f) << "never left the runway";
    EXPECT_LT(liftOffZ - startZ, 150.0f) << "take-off run, m";
    EXPECT_GE(a.MeanVy(liftOffT + 3.0f, liftOffT + 13.0f), 2.0f) << "climb, m/s";

    // Half throttle: the trimmed cruise, level within a metre a second.
    a.throttle->SetValue(0.0f);
    a.Fly(35.0f);
    const float cruiseFrom = 25.0f + 15.0f, cruiseTo = 25.0f + 35.0f;
    const float cruise = a.MeanAirspeed(cruiseFrom, cruiseTo);
    EXPECT_GE(cruise, 12.0f);
    EXPECT_LE(cruise, 22.0f);
    EXPECT_LT(std::abs(a.MeanVy(cruiseFrom, cruiseTo)), 1.0f);

    // Idle: it glides down, still flying.
    a.throttle->SetValue(-1.0f);
    a.Fly(20.0f);
    const float idleFrom = 60.0f + 8.0f, idleTo = 60.0f + 20.0f;
    EXPECT_LT(a.MeanVy(idleFrom, idleTo), -0.3f) << "sink at idle, m/s";
    EXPECT_GT(a.MeanAirspeed(idleFrom, idleTo), 9.0f);
    EXPECT_GT(a.fuselage->position().y, 20.0f);
}

// Climbed to about 25 m and throttled back, it glides down onto the grass and comes to rest
// on its wheels: landed, not crashed.
TEST(TrainerFlightTest, LandsFromAnIdleGlide) {
    Airfield a;
    CrashMonitor* monitor = a.s->FindComponents<CrashMonitor>().front();
    a.throttle->SetValue(1.0f);
    a.Fly(4.0f);  // rolling slowly, not yet off the ground
    EXPECT_EQ(CrashMonitor::FlightState::Flying, monitor->state()) << "not landed before flying";
    a.Fly(7.0f);
    a.throttle->SetValue(-1.0f);
    for (int i = 0; i < 120 && monitor->state() == CrashMonitor::FlightState::Flying; ++i)
        a.Fly(1.0f);
    EXPECT_EQ(CrashMonitor::FlightState::Landed, monitor->state()) << monitor->crashCause();
}

// Cruising at half throttle, a held roll tilt (a third of a g: 3.9 degrees of aileron at the
// default sensitivity) banks it towards the tilt, each way: the ailerons roll it.
TEST(TrainerFlightTest, AileronsRollItBothWays) {
    for (float tilt : {0.26f, -0.26f}) {
        Airfield a;
        a.throttle->SetValue(1.0f);
        a.Fly(20.0f);
        a.throttle->SetValue(0.0f);
        a.Fly(10.0f);
        const float before = test::Wrap180(a.fuselage->eulerAngles().z);
        a.input.SetAcceleration({tilt, -1.0f, 0.0f});
        a.Fly(1.5f);
        a.input.SetAcceleration(Input::kRestingAcceleration);
        const float bank = test::Wrap180(a.fuselage->eulerAngles().z) - before;
        // Bank angle is positive to the left (the left-handed roll about forward).
        EXPECT_GT(-bank * (tilt > 0 ? 1.0f : -1.0f), 10.0f) << "tilt " << tilt << ", bank " << bank;
    }
}

}  // namespace
}  // namespace aloft
