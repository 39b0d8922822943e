#include "systems/RopeServo.h"

#include <gtest/gtest.h>

#include "input/InputManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channel 5 is not rewritten by the manager's own frame, so a test can hold it.
constexpr int kChannel = 5;

struct ServoRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& winch = s.CreateNode("Winch");
    SpringJoint* joint = &winch.AddComponent<SpringJoint>();
    RopeServo* servo = &winch.AddComponent<RopeServo>();

    ServoRig() {
        winch.AddComponent<RigidBody>().SetIsKinematic(true);
        servo->channel = kChannel;
    }
    void Hold(float v) { input->mobileInputs[kChannel - 1] = v; }
};

TEST(RopeServoTest, SetsUpTheJointAtStart) {
    ServoRig r;
    r.servo->spring = 200000;
    r.servo->minDist = 2.0f;
    r.servo->offset = 10;
    r.servo->maxDist = 20.0f;
    r.joint->maxDistance = 3.0f;  // as authored on the joint
    r.Start();
    EXPECT_FLOAT_EQ(200000.0f, r.joint->spring);
    EXPECT_FLOAT_EQ(2.0f, r.joint->damper);  // 0.00001 per unit of stiffness
    EXPECT_FLOAT_EQ(2.0f, r.joint->minDistance);
    EXPECT_EQ(r.joint, r.servo->rope.get());
    // The first frame's physics steps come before its onFrame: the line is already 10 m (the
    // offset, at a command of 0), not the joint's own 3 m.
    EXPECT_FLOAT_EQ(10.0f, r.joint->maxDistance);
}

TEST(RopeServoTest, FilteredCommandSetsTheLength) {
    struct Case {
        const char* name;
        float channel;
        bool reverse;
        float maxDist;
        std::vector<float> lengths;  // after each frame, offset 10
    };
    // The channel's -1..1 maps to 0..1 (one minus that when reversed), the filter starts at 0 and
    // closes 0.3 of the gap a frame, and the length is offset + maxDist x the filtered command.
    // Full command gives 10 + 20 x 0.3 = 16, then 10 + 20 x 0.51 = 20.2. A channel of 2 is not
    // clamped: it maps to 1.5 and heads for 40.
    const Case cases[] = {
        {"full command pays out", 1.0f, false, 20.0f, {16.0f, 20.2f, 23.14f, 25.198f}},
        {"rest is half way", 0.0f, false, 20.0f, {13.0f, 15.1f, 16.57f}},
        {"reverse at full stays in", 1.0f, true, 20.0f, {10.0f, 10.0f}},
        {"reverse at idle pays out", -1.0f, true, 20.0f, {16.0f, 20.2f}},
        {"beyond full goes further", 2.0f, false, 20.0f, {19.0f, 25.3f}},
        {"negative extra reels in", 1.0f, false, -10.0f, {7.0f, 4.9f, 3.43f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServoRig r;
        r.servo->offset = 10;
        r.servo->maxDist = c.maxDist;
        r.servo->reverse = c.reverse;
        r.Start();
        r.Hold(c.channel);
        for (float expected : c.lengths) {
            r.Frames(1);
            EXPECT_NEAR(expected, r.joint->maxDistance, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace aloft
