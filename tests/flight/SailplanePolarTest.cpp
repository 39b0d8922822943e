#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Angles.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct PolarRow {
    float elevator = 0.0f;    // servo offset, degrees trailing edge up
    float speed = 0.0f;       // m/s, mean over the steady window
    float sink = 0.0f;        // m/s
    float glideRatio = 0.0f;  // distance over height lost
    float earlySwing = 0.0f;  // m/s, airspeed peak to peak soon after the launch
    float lateSwing = 0.0f;   // m/s, the same a minute later
    bool finite = true;
};

float Swing(const std::vector<float>& v, size_t from, size_t to) {
    const auto [lo, hi] = std::minmax_element(v.begin() + from, v.begin() + to);
    return *hi - *lo;
}

// The sailplane template launched level at 400 m (high enough for two minutes of the fastest
// glide) at its template speed, with its elevator servo trimmed before the first frame. The
// launch is off the new trim, so every row starts with a phugoid whose swing must die away.
void LoadHigh(test::SceneFixture& f) {
    f.LoadText(R"({
      "settings": { "fixedStep": 0.02, "gravity": [0, -9.81, 0] },
      "objects": [
        { "name": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [8000, 1, 8000] } ] },
        { "name": "Sailplane", "template": "aircraft/sailplane.json", "position": [0, 400, 0] }
      ] })",
               std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/polar.json");
    f.Start();
}

PolarRow Fly(float elevator) {
    test::SceneFixture f;
    LoadHigh(f);
    PolarRow row;
    row.elevator = elevator;
    SceneNode* fuselage = f.scene().FindPath("Sailplane/Fuselage");
    SceneNode* surface = f.scene().FindPath("Sailplane/Stabiliser/Elevator");
    EXPECT_NE(nullptr, fuselage);
    EXPECT_NE(nullptr, surface);
    if (!fuselage || !surface) return row;
    SimpleServo2* servo = surface->GetComponent<SimpleServo2>();
    const RigidBody* body = fuselage->GetComponent<RigidBody>();
    servo->offset = elevator;

    constexpr int kFps = 60;
    constexpr int kSeconds = 120;
    std::vector<float> speed;  // one sample a frame; still air, so airspeed
    Vec3 steadyStart;
    for (int frame = 0; frame < kSeconds * kFps; ++frame) {
        f.Frames(1, 1.0f / kFps);
        const float v = body->velocity().Length();
        row.finite = row.finite && std::isfinite(v);
        speed.push_back(v);
        if (frame == 60 * kFps - 1) steadyStart = fuselage->position();
    }
    const Vec3 end = fuselage->position();
    const float heightLost = steadyStart.y - end.y;
    row.sink = heightLost / 60.0f;
    row.glideRatio =
        std::hypot(end.x - steadyStart.x, end.z - steadyStart.z) / std::max(heightLost, 1e-3f);
    double sum = 0.0;
    for (size_t i = 60 * kFps; i < speed.size(); ++i) sum += speed[i];
    row.speed = static_cast<float>(sum / static_cast<double>(speed.size() - 60 * kFps));
    row.earlySwing = Swing(speed, 15 * kFps, 30 * kFps);
    row.lateSwing = Swing(speed, 90 * kFps, 105 * kFps);
    return row;
}

// From near the stall (up trim beyond the stick's 8 degrees, as a tilt of 1.25 gives) to a
// fast glide: every setting settles into a steady glide whose phugoid dies away, the speed
// falls as the elevator comes up, and the polar reads like a 2 m model sailplane's.
TEST(SailplanePolarTest, TrimsSteadilyFromNearTheStallToFastWithAModelSailplanesPolar) {
    const float settings[] = {-7.0f, -5.0f, -4.0f, -2.0f, 0.0f, 4.0f, 8.0f, 10.0f};
    std::vector<PolarRow> rows;
    std::string table;
    for (float e : settings) {
        rows.push_back(Fly(e));
        const PolarRow& r = rows.back();
        table += std::to_string(e) + ": " + std::to_string(r.speed) + " m/s, sink " +
                 std::to_string(r.sink) + ", L/D " + std::to_string(r.glideRatio) + ", swing " +
                 std::to_string(r.earlySwing) + " -> " + std::to_string(r.lateSwing) + "\n";
    }
    RecordProperty("polar", table);
    SCOPED_TRACE(table);

    for (size_t i = 0; i < rows.size(); ++i) {
        const PolarRow& r = rows[i];
        SCOPED_TRACE("elevator " + std::to_string(r.elevator));
        ASSERT_TRUE(r.finite);
        EXPECT_GT(r.sink, 0.0f);
        EXPECT_LT(r.lateSwing, 0.25f * r.earlySwing) << "the phugoid dies away";
        EXPECT_LT(r.lateSwing, 0.6f) << "a steady glide, not a porpoise";
        if (i > 0) {
            EXPECT_LT(r.speed, rows[i - 1].speed) << "up elevator trims slower";
        }
    }
    EXPECT_GT(rows.front().speed, 20.0f) << "a fast end";
    EXPECT_LT(rows.back().speed, 7.5f) << "a slow end near the stall";

    const auto best = std::max_element(
        rows.begin(), rows.end(), [](auto& a, auto& b) { return a.glideRatio < b.glideRatio; });
    EXPECT_GE(best->glideRatio, 15.0f);
    EXPECT_LE(best->glideRatio, 25.0f);
    EXPECT_GE(best->speed, 7.0f);
    EXPECT_LE(best->speed, 10.0f);
    const auto minSink = std::min_element(rows.begin(), rows.end(),
                                          [](auto& a, auto& b) { return a.sink < b.sink; });
    EXPECT_LT(minSink->sink, 0.45f);
}

// A hard pull from the neutral trim, twice the stick's throw: the nose rises, the speed bleeds
// away, the wing stalls and the nose drops through the horizon (the stall breaks); released,
// the sailplane dives out and is back in its glide within seconds, wings level.
TEST(SailplanePolarTest, AHardPullStallsAndTheGlideComesBackWhenReleased) {
    test::SceneFixture f;
    LoadHigh(f);
    SceneNode* fuselage = f.scene().FindPath("Sailplane/Fuselage");
    SceneNode* surface = f.scene().FindPath("Sailplane/Stabiliser/Elevator");
    ASSERT_NE(nullptr, fuselage);
    ASSERT_NE(nullptr, surface);
    SimpleServo2* servo = surface->GetComponent<SimpleServo2>();
    const RigidBody* body = fuselage->GetComponent<RigidBody>();
    constexpr int kFps = 60;
    f.Frames(20 * kFps, 1.0f / kFps);  // trimmed at neutral

    servo->offset = 16.0f;
    float maxAlpha = -90.0f, maxPitch = -90.0f, minPitchAfterTop = 90.0f, minSpeed = 1e9f;
    for (int frame = 0; frame < 4 * kFps; ++frame) {
        f.Frames(1, 1.0f / kFps);
        const Vec3 v = body->velocity();
        const float pitch = -test::Wrap180(fuselage->eulerAngles().x);
        const float path = std::atan2(v.y, std::hypot(v.x, v.z)) * kDegPerRad;
        maxAlpha = std::max(maxAlpha, pitch - path);
        maxPitch = std::max(maxPitch, pitch);
        if (maxAlpha > 15.0f) minPitchAfterTop = std::min(minPitchAfterTop, pitch);
        minSpeed = std::min(minSpeed, v.Length());
    }
    EXPECT_GT(maxPitch, 20.0f) << "the nose came up";
    EXPECT_LT(minSpeed, 5.0f) << "the speed bled away";
    EXPECT_GT(maxAlpha, 15.0f) << "past the wing's stall (11.5 degrees)";
    EXPECT_LT(minPitchAfterTop, -10.0f) << "the nose dropped: the stall broke";

    servo->offset = 0.0f;
    f.Frames(20 * kFps, 1.0f / kFps);
    float lo = 1e9f, hi = 0.0f;
    for (int frame = 0; frame < 5 * kFps; ++frame) {
        f.Frames(1, 1.0f / kFps);
        const float speed = body->velocity().Length();
        lo = std::min(lo, speed);
        hi = std::max(hi, speed);
        ASSERT_LT(std::fabs(test::Wrap180(fuselage->eulerAngles().x)), 10.0f);
        ASSERT_LT(std::fabs(test::Wrap180(fuselage->eulerAngles().z)), 2.0f);
    }
    EXPECT_GT(lo, 8.5f);
    EXPECT_LT(hi, 11.0f);
}

}  // namespace
}  // namespace aloft
