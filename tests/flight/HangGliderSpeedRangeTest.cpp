#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The hang glider released 600 m up in still air (assets/scenes/polar-hangglider.json) with
// the bar and the roll shift held from the start, as a pilot's hands would hold them; what it
// does over seconds 60-120, once the swing of the change has died down.
struct Held {
    float speed = 0.0f, slowest = 1e9f, fastest = 0.0f;
    float pitchMin = 1e9f, pitchMax = -1e9f;            // of the centre section, degrees
    float bankFirst = 0.0f, bankLast = 0.0f;            // degrees, at 60 and 120 s
    float turnFirstHalf = 0.0f, turnSecondHalf = 0.0f;  // degrees turned in 60-90 s, 90-120 s
    float sink = 0.0f;
};

Held Hold(float bar, float roll) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/polar-hangglider.json");
    f.input.SetAxisOverride("HangPitch", bar);
    f.input.SetAxisOverride("HangRoll", roll);
    SceneNode* wing = f.scene().FindPath("HangGlider/Wing");
    const RigidBody* body = wing->GetComponent<RigidBody>();
    Held h;
    float heading = wing->eulerAngles().y, y0 = 0.0f;
    int n = 0;
    for (int i = 0; i < 120 * 60; ++i) {
        f.Frames(1, kDt);
        const float turn = test::Wrap180(wing->eulerAngles().y - heading);
        heading = wing->eulerAngles().y;
        if (i < 60 * 60) continue;
        if (i == 60 * 60) {
            y0 = wing->position().y;
            h.bankFirst = test::Wrap180(wing->eulerAngles().z);
        }
        (i < 90 * 60 ? h.turnFirstHalf : h.turnSecondHalf) += turn;
        const float v = body->velocity().Length();
        h.speed += v;
        h.slowest = std::min(h.slowest, v);
        h.fastest = std::max(h.fastest, v);
        const float pitch = test::Wrap180(wing->eulerAngles().x);
        h.pitchMin = std::min(h.pitchMin, pitch);
        h.pitchMax = std::max(h.pitchMax, pitch);
        ++n;
    }
    h.speed /= static_cast<float>(n);
    h.bankLast = test::Wrap180(wing->eulerAngles().z);
    h.sink = (y0 - wing->position().y) / 60.0f;
    return h;
}

// Hands off it trims at a real glider's 10-11 m/s; the bar fully in flies it at 20-25 m/s and
// holds it there (the speed swinging by under 2 m/s); pushed out fully it mushes along just
// above the stall, slower than the trim, steady and without tumbling. Before, the bar fully in
// gave 13.2 m/s, and a push strong enough to go faster swung by 2.5-10 m/s and tumbled pushed
// out. Measured: 10.9, 20.3 (19.6-21.2) and 8.7 m/s.
TEST(HangGliderSpeedRangeTest, TrimsHandsOffFliesFastBarInAndMushesPushedOut) {
    const Held trim = Hold(0.0f, 0.0f);
    EXPECT_GT(trim.speed, 10.0f);
    EXPECT_LT(trim.speed, 11.0f);
    EXPECT_LT(trim.fastest - trim.slowest, 0.5f);

    const Held fast = Hold(-1.0f, 0.0f);
    EXPECT_GT(fast.speed, 20.0f);
    EXPECT_LT(fast.speed, 25.0f);
    EXPECT_LT(fast.fastest - fast.slowest, 2.0f) << fast.slowest << "-" << fast.fastest;
    EXPECT_LT(fast.sink, 2.5f) << "a fast glide, not a dive";

    const Held slow = Hold(1.0f, 0.0f);
    EXPECT_LT(slow.speed, trim.speed - 1.5f);
    EXPECT_GT(slow.slowest, 7.5f) << "mushing, not stalled into a fall";
    EXPECT_LT(slow.fastest - slow.slowest, 0.5f) << "steady";
    EXPECT_LT(slow.pitchMax - slow.pitchMin, 5.0f) << "no tumble";
}

// A held full roll shift either way settles into a steady turn: the bank and the rate of turn
// the same at the end as a minute before, the speed steady, not a spiral dive (it banked
// steeper as long as it was held). Measured: 15.5 degrees of bank, 12 degrees a second.
TEST(HangGliderSpeedRangeTest, AHeldFullRollShiftTurnsItSteadily) {
    for (float roll : {1.0f, -1.0f}) {
        const Held turn = Hold(0.0f, roll);
        EXPECT_GT(turn.turnSecondHalf * roll, 180.0f) << "roll " << roll << ": turns that way";
        EXPECT_NEAR(turn.turnFirstHalf, turn.turnSecondHalf, 0.15f * std::abs(turn.turnFirstHalf))
            << "roll " << roll << ": a steady rate";
        EXPECT_LT(std::abs(turn.bankLast - turn.bankFirst), 3.0f) << "roll " << roll;
        EXPECT_LT(turn.fastest - turn.slowest, 1.0f) << "roll " << roll;
        EXPECT_LT(turn.sink, 1.5f) << "roll " << roll;
    }
}

}  // namespace
}  // namespace aloft
