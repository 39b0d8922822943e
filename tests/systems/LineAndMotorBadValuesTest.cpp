// Ropes, the winch and the wheel motor given values past any rig: refused at load by name, and
// what code, a timeline or the keys do at run time keeps bodies and joint forces finite.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/InputManager.h"
#include "platform/core/LoadError.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/Rope.h"
#include "systems/SimpleMotor.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TapKey.h"

namespace aloft {
namespace {

TEST(LineAndMotorBadValuesTest, FieldsBeyondAnyRigAreRefusedAtLoadByName) {
    struct Case {
        const char* component;
        const char* field;
    };
    const Case cases[] = {
        {R"("type": "Rope", "length": 3e38)", "length"},
        {R"("type": "Rope", "length": 1001)", "length"},
        {R"("type": "Rope", "res": 3e38)", "res"},
        {R"("type": "Rope", "res": 0)", "res"},
        {R"("type": "Rope", "density": 1e30)", "density"},
        {R"("type": "Rope", "diameter": 3e38)", "diameter"},
        {R"("type": "RopeServo", "damp": 3e38)", "damp"},
        {R"("type": "RopeServo", "spring": 2147483647)", "spring"},
        {R"("type": "RopeServo", "maxDist": -3e38)", "maxDist"},
        {R"("type": "SimpleMotor", "gearRatio": 3e38)", "gearRatio"},
        {R"("type": "SimpleMotor", "gearRatio": 0)", "gearRatio"},
        {R"("type": "SimpleMotor", "maxRPM": 0)", "maxRPM"},
        {R"("type": "SimpleMotor", "maxTorque": 3e38)", "maxTorque"},
        {R"("type": "SimpleMotor", "engineBrakingCoeff": -1)", "engineBrakingCoeff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        test::SceneFixture f;
        try {
            f.LoadText(std::string(R"({"objects": [{"name": "Rig", "components": [{)") +
                       c.component + "}]}]}");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string("/objects/0/components/0/") + c.field, e.jsonPath());
        }
    }
}

// Four segments hung from a post and left to swing for two seconds, at the ends of the ranges:
// every segment keeps a finite pose and velocity.
TEST(LineAndMotorBadValuesTest, RopesAtTheEndsOfTheirRangesSwingFinite) {
    struct Case {
        const char* what;
        float res, diameter, density;
    };
    const Case cases[] = {
        {"heaviest: 100 m of lead a metre thick", 100.0f, 1.0f, 20000.0f},
        {"lightest: 1 cm of a tenth-millimetre thread", 0.01f, 0.0001f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SceneFixture f;
        Scene& s = f.NewScene();
        SceneNode& post = s.CreateNode("Post");
        post.SetPosition({0, 500, 0});
        post.AddComponent<RigidBody>().SetIsKinematic(true);
        SceneNode& line = s.CreateNode("Line");
        line.SetPosition({0, 500, 0});
        line.SetEulerAngles({0, 90, 0});  // laid out level: it falls and swings
        Rope& rope = line.AddComponent<Rope>();
        rope.anchor_A = post.GetComponent<RigidBody>();
        rope.length = 4;
        rope.res = c.res;
        rope.diameter = c.diameter;
        rope.density = c.density;
        f.Start();
        f.Frames(100, 0.02f);
        for (int i = 0; i < 4; ++i) {
            SceneNode* seg = line.FindChild("Seg_" + std::to_string(i));
            ASSERT_NE(nullptr, seg);
            EXPECT_TRUE(seg->position().IsFinite()) << i;
            EXPECT_TRUE(seg->GetComponent<RigidBody>()->velocity().IsFinite()) << i;
        }
    }
}

// A length set in code past the limit builds the limit (with a warning), not nothing.
TEST(LineAndMotorBadValuesTest, ARopeLengthPastTheLimitBuildsTheLongestRope) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& line = s.CreateNode("Line");
    Rope& rope = line.AddComponent<Rope>();
    rope.length = 3e38f;
    f.Start();
    EXPECT_NE(nullptr, line.FindChild("Seg_999"));
    EXPECT_EQ(nullptr, line.FindChild("Seg_1000"));
}

// A wheel on a hinge driven at full throttle, with the gearbox tapped 400 times past either
// end, or maxRPM zeroed mid-run: the motor force stays finite, and the ratio within 0.045..450
// (the keys' ends, times the final drive of 4.5).
TEST(LineAndMotorBadValuesTest, GearTapsAndAZeroMaxRPMKeepTheMotorForceFinite) {
    struct Case {
        const char* key;
        float ratio;  // after 400 taps
    };
    for (const Case& c : {Case{"A", 0.045f}, Case{"D", 450.0f}, Case{"", 5.625f}}) {
        SCOPED_TRACE(c.key);
        test::SceneFixture f;
        test::TapKey tap;
        f.engine.SetInputBackend(&tap);
        Scene& s = f.NewScene();
        InputManager& pilot = s.CreateNode("Input").AddComponent<InputManager>();
        SceneNode& wheel = s.CreateNode("Wheel");
        wheel.SetPosition({0, 5, 0});
        wheel.AddComponent<RigidBody>().SetMass(2.0f);
        auto& shape = wheel.AddComponent<CapsuleCollider>();
        shape.radius = 0.3f;
        shape.direction = 0;
        HingeJoint& hinge = wheel.AddComponent<HingeJoint>();
        SimpleMotor& motor = wheel.AddComponent<SimpleMotor>();
        motor.channel = 5;
        motor.playSFX = false;
        f.Start();
        pilot.mobileInputs[4] = 1.0f;  // full throttle
        for (int i = 0; i < 400; ++i) {
            if (*c.key) tap.Tap(c.key);
            f.Frames(2, 0.02f);
            ASSERT_TRUE(std::isfinite(hinge.motor.force)) << i;
        }
        EXPECT_NEAR(c.ratio, motor.gearRatio, c.ratio * 1e-4f);
        motor.maxRPM = 0.0f;  // as code might; a file or timeline is refused
        // At standstill: 0.7 of maxTorque's 500 N·m (0 / 0 would be NaN).
        EXPECT_FLOAT_EQ(350.0f, motor.Torque(0.0f, 1.0f));
        f.Frames(10, 0.02f);
        EXPECT_TRUE(std::isfinite(hinge.motor.force));
        EXPECT_TRUE(std::isfinite(motor.engineRPM));
        EXPECT_TRUE(wheel.GetComponent<RigidBody>()->angularVelocity().IsFinite());
    }
}

}  // namespace
}  // namespace aloft
