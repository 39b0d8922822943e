/*
 * Checks that a servo turns a held input channel into the target angle of a hinge's spring, and
 * that it copes when the hinge or the input is absent. Each case builds a fresh rig, sets the
 * servo's fields, starts the scene, then writes the channel and runs frames before reading the
 * joint.
 */
#include "systems/SimpleServo.h"

#include <gtest/gtest.h>

#include "input/InputManager.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channel 3 is the throttle slider's: nothing rewrites it once the manager has started, so a
// test can hold it where it likes.
constexpr int kChannel = 3;

struct ServoRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = nullptr;
    SimpleServo* servo = nullptr;
    HingeJoint* hinge = nullptr;

    // Leaving out a part keeps its pointer null, so a test must not dereference `input` or `hinge`
    // after passing false for it.
    explicit ServoRig(bool withInput = true, bool withHinge = true) {
        if (withInput) input = &s.CreateNode("Input").AddComponent<InputManager>();
        SceneNode& flap = s.CreateNode("Flap");
        flap.AddComponent<RigidBody>().SetMass(0.05f);
        if (withHinge) hinge = &flap.AddComponent<HingeJoint>();
        servo = &flap.AddComponent<SimpleServo>();
        servo->channel = kChannel;
    }
};

TEST(SimpleServoTest, HingeSpringFollowsTheChannel) {
    struct Case {
        const char* name;
        bool reverse;
        int offset;
        int spring;
        float damp;
        float expectedTarget;
    };
    // With the channel at 0.5 the default target is 15; reversing negates it to -15, and an offset
    // of 5 adds to it, 15 + 5 = 20.
    const Case cases[] = {
        {"defaults", false, 0, 50000, 0.2f, 15.0f},
        {"reverse", true, 0, 50000, 0.2f, -15.0f},
        {"offset", false, 5, 50000, 0.2f, 20.0f},
        {"authored spring", false, 0, 1200, 3.5f, 15.0f},
    };
    for (const Case& c : cases) {
        ServoRig r;
        r.servo->reverse = c.reverse;
        r.servo->offset = c.offset;
        r.servo->spring = c.spring;
        r.servo->damp = c.damp;
        r.Start();
        // Slots count from zero, so channel 3 is element 2.
        r.input->mobileInputs[kChannel - 1] = 0.5f;
        r.Frames(3);  // the throw is reversed once, not every frame
        EXPECT_TRUE(r.hinge->useSpring) << c.name;
        EXPECT_FLOAT_EQ(c.expectedTarget, r.hinge->spring.targetPosition) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(c.spring), r.hinge->spring.spring) << c.name;
        EXPECT_FLOAT_EQ(c.damp, r.hinge->spring.damper) << c.name;
    }
}

TEST(SimpleServoTest, MissingHingeOrInputIsTolerated) {
    {
        // With no joint to inspect, running the frames without an exception is the whole check.
        ServoRig r(/*withInput=*/true, /*withHinge=*/false);
        r.Start();
        r.input->mobileInputs[kChannel - 1] = 0.5f;
        EXPECT_NO_THROW(r.Frames(3));
    }
    {
        ServoRig r(/*withInput=*/false);
        // A nonzero offset tells a servo that still drives the hinge, 0 + 5 = 5, from one that
        // leaves the target at zero.
        r.servo->offset = 5;
        r.Start();
        r.Frames(2);
        EXPECT_FLOAT_EQ(5.0f, r.hinge->spring.targetPosition);  // the channel reads 0
    }
}

}  // namespace
}  // namespace aloft
