#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AIPlane.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The sailplane under the autopilot, chasing a point that flies a wide descending circle at
// the sailplane's own glide: it must catch up and then stay with it for five minutes, flying
// (not spiralling in, not stalling into the ground).
TEST(AIPlaneFlightTest, SailplaneFollowsAMovingTargetForFiveMinutes) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"settings": {"fixedStep": 0.02, "gravity": [0, -9.81, 0]},
        "objects": [
          {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
          {"name": "Sailplane", "template": "aircraft/sailplane.json", "position": [0, 300, 0]},
          {"name": "Target", "position": [0, 300, 60]},
          {"name": "Autopilot", "components": [
            {"type": "AIPlane", "fuselage": {"ref": "Sailplane/Fuselage"},
             "al": {"ref": "Sailplane/AileronBay_L/Aileron_L"},
             "ar": {"ref": "Sailplane/AileronBay_R/Aileron_R"},
             "ele": {"ref": "Sailplane/Stabiliser/Elevator"},
             "rud": {"ref": "Sailplane/Fin/Rudder"},
             "follow": {"ref": "Target"}, "altControlType": "altOfTransformPos",
             "maxRoll": 30, "rollGain": 0.5, "maxPitchAngle": 8,
             "pitch": {"reverse": true, "p": 0.08, "d": 0.01},
             "roll": {"reverse": true, "p": 0.06, "d": 0.01},
             "yaw": {"p": 0.02, "d": 0.0}}]}
        ]})",
                          std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/ai-test.json");
    SceneNode* target = s.Find("Target");
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    ASSERT_TRUE(target && fuselage);
    f.Start();

    constexpr float kRadius = 150.0f, kSpeed = 10.5f, kSink = 0.6f;
    constexpr int kFps = 50;
    float worst = 0.0f, farthestLate = 0.0f;
    for (int frame = 0; frame < 300 * kFps; ++frame) {
        const float t = static_cast<float>(frame) / kFps;
        const float angle = kSpeed * t / kRadius;
        // A circle through the start, centred 150 m to the right.
        target->SetPosition({kRadius - kRadius * std::cos(angle), 300.0f - kSink * t,
                             60.0f + kRadius * std::sin(angle)});
        f.Frames(1, 1.0f / kFps);
        const Vec3 d = target->position() - fuselage->position();
        const float distance = d.Length();
        worst = std::max(worst, distance);
        if (t > 60.0f) farthestLate = std::max(farthestLate, distance);
        ASSERT_TRUE(std::isfinite(distance));
        ASSERT_GT(fuselage->position().y, 50.0f) << "at " << t << " s";
    }
    EXPECT_LT(worst, 90.0f);
    EXPECT_LT(farthestLate, 70.0f);
}

}  // namespace
}  // namespace aloft
