#include "systems/TowRelease.h"

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Scene.h"
#include "systems/Rope.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// An aircraft held still facing +z with a two-segment line on its hook, laid ahead of its nose
// or behind it (the line pulling from behind: past the back release's angle).
struct HookRig : test::SceneFixture {
    Scene& s = NewScene();
    SceneNode& aircraft = s.CreateNode("Aircraft");
    SceneNode& line = s.CreateNode("Line");
    TowRelease* hook = nullptr;

    explicit HookRig(bool ahead) {
        auto& rb = aircraft.AddComponent<RigidBody>();
        rb.SetIsKinematic(true);
        auto& rope = line.AddComponent<Rope>();
        rope.anchor_A = &rb;
        rope.length = 2;
        // Seg_0's front end on the aircraft's origin.
        line.SetPosition({0, 0, ahead ? 0.5f : -0.5f});
        if (ahead) line.SetEulerAngles({0, 180, 0});
        hook = &line.AddComponent<TowRelease>();
    }
    size_t Seg0Joints() const {
        return s.FindPath("Line/Seg_0")->GetComponents<SpringJoint>().size();
    }
};

TEST(TowReleaseTest, LetsGoOnTheKeyOrWhenTheLinePullsFromBehind) {
    {
        HookRig ahead(true);
        ahead.Start();
        ahead.Frames(3);
        EXPECT_FALSE(ahead.hook->released);
        EXPECT_LT(ahead.hook->lineAngle(), 10.0f);
        ahead.engine.afterInput = [&](Engine&) { ahead.input.KeyDown("T"); };
        ahead.Frames(1);
        ahead.engine.afterInput = nullptr;
        ahead.Frames(1);
        EXPECT_TRUE(ahead.hook->released);
        EXPECT_EQ(1u, ahead.Seg0Joints()) << "only the joint to Seg_1 is left";
    }
    {
        HookRig behind(false);
        behind.Start();
        behind.Frames(2);
        EXPECT_TRUE(behind.hook->released) << "back release";
        EXPECT_EQ(1u, behind.Seg0Joints());
    }
    {
        HookRig behind(false);
        behind.hook->backReleaseAngle = 180.0f;
        behind.Start();
        behind.Frames(3);
        EXPECT_FALSE(behind.hook->released);
        behind.hook->Release();
        behind.Frames(1);
        EXPECT_TRUE(behind.hook->released);
        EXPECT_EQ(1u, behind.Seg0Joints());
    }
    {
        // On the ground the line pulls from behind without letting go; climbed high enough it
        // does (lifted straight up, the line hangs below it: 90 degrees off the nose).
        HookRig behind(false);
        behind.hook->backReleaseHeight = 10.0f;
        behind.hook->backReleaseAngle = 80.0f;
        behind.Start();
        behind.Frames(3);
        EXPECT_FALSE(behind.hook->released) << "not yet climbed";
        auto climbTo = [&](float height) {
            while (behind.aircraft.position().y < height) {
                behind.aircraft.SetPosition(behind.aircraft.position() + Vec3{0, 0.1f, 0});
                behind.Frames(1);
            }
        };
        climbTo(9.5f);
        EXPECT_FALSE(behind.hook->released) << "9.5 m up";
        climbTo(10.5f);
        EXPECT_TRUE(behind.hook->released) << "10.5 m up";
    }
}

}  // namespace
}  // namespace aloft
