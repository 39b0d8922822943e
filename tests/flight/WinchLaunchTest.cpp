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
#include "systems/Winch.h"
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

// The pilot may start the winch at any time while the sailplane sits on the grass at the launch
// (it touches down about a second after the throw and rolls 29 m towards the winch, over its
// own line): the launch takes it up all the same, hands off, and the winch never pulls it past a
// safe towing speed. It was a position-controlled drum: started late the slack line's loop
// pulled the hook open from behind (E at 5 or 10 s: nothing), started early the line's length ran
// ahead of the sailplane and the stretch yanked it to 51 m/s (E at 3 s).
TEST(WinchLaunchTest, LaunchesWheneverThePilotStartsItAndNeverOverspeeds) {
    const std::string root = ALOFT_SOURCE_DIR;
    constexpr float kDt = 1.0f / 60.0f;
    struct Case {
        float start;  // s: E pressed and held
        float pull;   // N: the winch's full pull; 0: as the scene has it
    };
    // The last: a winch set three times too strong, which its airspeed governor holds back.
    const Case cases[] = {{2, 0}, {3, 0}, {5, 0}, {10, 0}, {3, 60}};
    for (const Case& c : cases) {
        const float start = c.start;
        SCOPED_TRACE("E from " + std::to_string(start) + " s, pull " + std::to_string(c.pull));
        test::SceneFixture f;
        f.input.SetBindings(InputBindings::FromFile(root + "/assets/input/bindings.json"));
        f.engine.LoadScene(root + "/assets/scenes/winch.json");
        Scene& s = f.scene();
        if (c.pull > 0.0f) s.FindPath("Winch")->GetComponent<Winch>()->tension_Max = c.pull;
        SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
        const RigidBody* body = fuselage->GetComponent<RigidBody>();
        const TowRelease* hook = s.FindPath("Line")->GetComponent<TowRelease>();
        float top = 0.0f, fastest = 0.0f;
        const int pressAt = static_cast<int>(std::lround(start / kDt));
        for (int frame = 0; frame < pressAt + 40 * 60 && !hook->released; ++frame) {
            if (frame == pressAt) f.input.KeyDown("E");
            f.Frames(1, kDt);
            top = std::max(top, fuselage->position().y);
            fastest = std::max(fastest, body->velocity().Length());
        }
        EXPECT_TRUE(hook->released) << "let go at the top by itself";
        EXPECT_GE(top, 100.0f) << "launch height, m";
        EXPECT_LE(fastest, 20.0f) << "fastest on the line, m/s";
        f.input.KeyUp("E");
    }
}

}  // namespace
}  // namespace aloft
