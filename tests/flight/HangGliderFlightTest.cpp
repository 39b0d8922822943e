#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "flight/FluidEffector3.h"
#include "platform/core/Angles.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/HangglideControl.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kDt = 1.0f / 60.0f;

int FramesFor(float seconds) {
    return static_cast<int>(std::lround(seconds / kDt));
}

// The hang glider launched from the hill top (assets/scenes/hangglider.json), its two weight-shift
// axes held by the test as a pilot's hands would hold them.
struct HillLaunch : test::SceneFixture {
    Scene* s = nullptr;
    SceneNode* wing = nullptr;
    RigidBody* wingBody = nullptr;
    SceneNode* pilot = nullptr;

    HillLaunch() {
        engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/hangglider.json");
        s = &scene();
        wing = s->FindPath("Hang glider/Wing");
        pilot = s->FindPath("Hang glider/Pilot");
        wingBody = wing ? wing->GetComponent<RigidBody>() : nullptr;
        Hold(0.0f, 0.0f);
    }
    void Hold(float pitch, float roll) {
        input.SetAxisOverride("HangPitch", pitch);
        input.SetAxisOverride("HangRoll", roll);
    }
    float Airspeed() const { return wingBody->velocity().Length(); }
    float Heading() const { return wing->eulerAngles().y; }
    // Of the centre section's chord, degrees.
    float AngleOfAttack() const {
        const Vec3 air = wing->InverseTransformDirection(wingBody->velocity());
        return std::atan2(-air.y, air.z) * kDegPerRad;
    }
};

struct Glide {
    float speed = 0.0f;  // mean airspeed, m/s
    float sink = 0.0f;   // m/s
    float glideRatio = 0.0f;
    float maxAngleOfAttack = -90.0f;  // degrees
    float minSpeed = 1e9f, maxSpeed = 0.0f;
};

Glide Fly(HillLaunch& h, float seconds) {
    Glide g;
    const Vec3 start = h.wing->position();
    const int frames = FramesFor(seconds);
    for (int i = 0; i < frames; ++i) {
        h.Frames(1, kDt);
        const float v = h.Airspeed();
        g.speed += v / static_cast<float>(frames);
        g.minSpeed = std::min(g.minSpeed, v);
        g.maxSpeed = std::max(g.maxSpeed, v);
        g.maxAngleOfAttack = std::max(g.maxAngleOfAttack, h.AngleOfAttack());
    }
    const Vec3 end = h.wing->position();
    const float lost = start.y - end.y;
    g.sink = lost / seconds;
    g.glideRatio = lost > 0.0f ? std::hypot(end.x - start.x, end.z - start.z) / lost : 0.0f;
    return g;
}

// Hands off it settles into the glide of a real hang glider: straight, below the centre
// section's stall, at a glide ratio and sink that a 1.4 m/s stalled mush never reaches.
TEST(HangGliderFlightTest, HandsOffItGlidesStraightAndUnstalled) {
    HillLaunch h;
    ASSERT_NE(nullptr, h.wing);
    const FluidEffector3* section = h.wing->GetComponent<FluidEffector3>();
    const float stallAngle = section->liftCurve.keys()[3].time * 90.0f;
    h.Frames(FramesFor(10.0f), kDt);  // the launch
    const Glide g = Fly(h, 30.0f);
    EXPECT_GT(g.minSpeed, 9.0f);
    EXPECT_LT(g.maxSpeed, 15.0f);
    EXPECT_GE(g.glideRatio, 8.0f);
    EXPECT_LT(g.sink, 1.5f);
    EXPECT_LT(g.maxAngleOfAttack, stallAngle - 2.0f);
    EXPECT_NEAR(0.0f, test::Wrap180(h.Heading()), 2.0f);
    EXPECT_NEAR(0.0f, test::Wrap180(h.wing->eulerAngles().z), 2.0f);
    EXPECT_NEAR(1092.0f, h.wing->position().x, 1.0f);
}

// A shove on the pilot (1.5 m/s sideways and 1 m/s back against the glider) sets the harness
// swinging; the hands on the bar damp it within a few seconds (the strap on a ball joint swung
// +-5 degrees at 1.4 s without end).
TEST(HangGliderFlightTest, PilotSwingDiesAwayWithinSeconds) {
    HillLaunch h;
    h.Frames(FramesFor(10.0f), kDt);
    RigidBody* pilot = h.pilot->GetComponent<RigidBody>();
    const HingeJoint* fore = h.s->FindPath("Hang glider/Harness")->GetComponent<HingeJoint>();
    const HingeJoint* side = h.pilot->GetComponent<HingeJoint>();
    pilot->SetVelocity(pilot->velocity() + h.wing->TransformDirection({1.5f, 0.0f, -1.0f}));
    auto swing = [&](float seconds) {
        float foreMin = 1e9f, foreMax = -1e9f, sideMin = 1e9f, sideMax = -1e9f;
        for (int i = 0; i < FramesFor(seconds); ++i) {
            h.Frames(1, kDt);
            foreMin = std::min(foreMin, fore->angle());
            foreMax = std::max(foreMax, fore->angle());
            sideMin = std::min(sideMin, side->angle());
            sideMax = std::max(sideMax, side->angle());
        }
        return std::max(foreMax - foreMin, sideMax - sideMin);
    };
    const float first = swing(1.0f);
    EXPECT_GT(first, 3.0f) << "the shove should swing the pilot";
    swing(2.0f);
    const float after = swing(2.0f);  // seconds 3 to 5 after the shove
    EXPECT_LT(after, 0.2f * first);
    EXPECT_LT(after, 1.0f);
}

// A held full shift either way turns it through at least 90 degrees within 20 s, the way the
// pilot leans.
TEST(HangGliderFlightTest, HeldFullRollShiftTurnsItAQuarterCircleWithinTwentySeconds) {
    for (float roll : {1.0f, -1.0f}) {
        SCOPED_TRACE(roll);
        HillLaunch h;
        h.Frames(FramesFor(5.0f), kDt);
        const float start = h.Heading();
        h.Hold(0.0f, roll);
        float turned = 0.0f, last = start;
        for (int i = 0; i < FramesFor(20.0f) && std::fabs(turned) < 90.0f; ++i) {
            h.Frames(1, kDt);
            turned += test::Wrap180(h.Heading() - last);
            last = h.Heading();
        }
        EXPECT_GE(turned * roll, 90.0f);
        EXPECT_GT(h.wing->position().y, 120.0f);  // a turn, not a dive into the hill
    }
}

// Pushing the bar out moves the pilot back and slows the glider; pulling it in speeds it up.
// Neither stalls it into a tumble or dives it past a hang glider's speeds. A quarter of the bar
// in: from 10 m over the slope the full pull, which trades 15 m of height for its 20 m/s, meets
// the hill, and so does half (HangGliderSpeedRangeTest flies them at height).
TEST(HangGliderFlightTest, PushOutSlowsItPullInSpeedsItUp) {
    HillLaunch hands;
    hands.Frames(FramesFor(5.0f), kDt);
    const float trim = Fly(hands, 20.0f).speed;
    for (float pitch : {1.0f, -0.25f}) {
        SCOPED_TRACE(pitch);
        HillLaunch h;
        h.Frames(FramesFor(5.0f), kDt);
        h.Hold(pitch, 0.0f);
        h.Frames(FramesFor(5.0f), kDt);
        const Glide g = Fly(h, 15.0f);
        if (pitch > 0.0f) {
            EXPECT_LT(g.speed, trim - 1.0f);
            EXPECT_GT(g.minSpeed, 7.0f);
        } else {
            EXPECT_GT(g.speed, trim + 1.5f);
            EXPECT_LT(g.maxSpeed, 20.0f);
        }
        EXPECT_GT(g.glideRatio, 5.0f);
        EXPECT_NEAR(0.0f, test::Wrap180(h.Heading()), 2.0f);
    }
}

}  // namespace
}  // namespace aloft
