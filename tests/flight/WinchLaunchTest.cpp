#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Scene.h"
#include "systems/Rope.h"
#include "systems/TowRelease.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The winch scene flown by its timeline: the winch reels in, the sailplane climbs on the line,
// the pilot lets go at the top and it glides on. Asserted on the flight: the launch height, the
// line holding together while it pulls, and after the release a glide like the glide test's.
TEST(WinchLaunchTest, ClimbsOnTheLineThenGlidesAway) {
    const std::string root = ALOFT_SOURCE_DIR;
    test::SceneFixture f;
    const InputBindings bindings = InputBindings::FromFile(root + "/assets/input/bindings.json");
    f.input.SetBindings(bindings);  // the keys move the Winch slider through its axis
    ScriptedInput script =
        ScriptedInput::FromFile(root + "/assets/timelines/winch-launch.json", bindings);
    f.engine.SetInputBackend(&script);
    f.engine.LoadScene(root + "/assets/scenes/winch.json");
    Scene& s = f.scene();
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    const Rope* rope = s.FindPath("Line")->GetComponent<Rope>();
    const TowRelease* hook = s.FindPath("Line")->GetComponent<TowRelease>();
    ASSERT_NE(nullptr, fuselage);

    constexpr float kDt = 1.0f / 60.0f;
    const int segments = static_cast<int>(rope->length);
    float topOnLine = 0.0f;
    float worstStretch = 0.0f;  // gap at a joint, share of a segment's length
    float releasedAt = -1.0f;
    float time = 0.0f;
    while (time < 30.0f) {
        f.Frames(1, kDt);
        time += kDt;
        if (hook->released) {
            if (releasedAt < 0.0f) releasedAt = time;
            continue;
        }
        topOnLine = std::max(topOnLine, fuselage->position().y);
        // Every joint of the line, the hook's and the far end's included: how far apart the
        // two ends it ties have been pulled.
        for (int i = 0; i < segments; ++i)
            for (const SpringJoint* j :
                 s.FindPath("Line/Seg_" + std::to_string(i))->GetComponents<SpringJoint>())
                worstStretch = std::max(worstStretch, j->currentDistance() / rope->res);
    }
    EXPECT_GE(topOnLine, 60.0f);
    EXPECT_LT(worstStretch, 0.05f);
    EXPECT_NEAR(19.0f, releasedAt, 0.1f) << "let go by the pilot's key";
    EXPECT_EQ(1u, s.FindPath("Line/Seg_0")->GetComponents<SpringJoint>().size());

    f.Frames(static_cast<int>(10.0f / kDt), kDt);  // settles from the release
    const Vec3 start = fuselage->position();
    constexpr float kSeconds = 30.0f;  // a few periods of the phugoid
    f.Frames(static_cast<int>(kSeconds / kDt), kDt);
    const Vec3 end = fuselage->position();
    const float heightLost = start.y - end.y;
    ASSERT_GT(heightLost, 0.0f);
    const float glideRatio = std::hypot(end.x - start.x, end.z - start.z) / heightLost;
    EXPECT_GE(glideRatio, 8.0f);
    EXPECT_LE(glideRatio, 25.0f);
    EXPECT_LT(heightLost / kSeconds, 1.5f) << "sink, m/s";
    const float speed = fuselage->GetComponent<RigidBody>()->velocity().Length();
    EXPECT_GT(speed, 8.0f);
    EXPECT_LT(speed, 12.0f);
    EXPECT_GT(end.y, 60.0f);
}

}  // namespace
}  // namespace aloft
