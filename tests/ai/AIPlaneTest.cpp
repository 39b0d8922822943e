#include "ai/AIPlane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/AutopilotRig.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(PIDTest, StepIntegralClampAndReverse) {
    PID pid;
    InitPID(pid, pidCfs{}, 0.02f);  // p 1, i 0, d 1: the first error's derivative is from 0
    EXPECT_FLOAT_EQ(510.0f, pid.GetResult(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(10.0f, pid.GetResult(0.0f, 10.0f));  // steady error: no derivative

    // i 2 at a 0.02 s step: an error of 10 adds 0.4 a step, clamped at the bound of 1 from the
    // third step; an error of -10 the same below zero.
    pidCfs integrating;
    integrating.p = 0.0f;
    integrating.d = 0.0f;
    integrating.i = 2.0f;
    struct IntegralCase {
        float current, target;
        float expected[4];
    };
    for (const IntegralCase& c : {IntegralCase{0.0f, 10.0f, {0.4f, 0.8f, 1.0f, 1.0f}},
                                  IntegralCase{10.0f, 0.0f, {-0.4f, -0.8f, -1.0f, -1.0f}}}) {
        SCOPED_TRACE(c.target);
        PID pi;
        InitPID(pi, integrating, 0.02f);
        for (float e : c.expected) EXPECT_FLOAT_EQ(e, pi.GetResult(c.current, c.target));
    }

    pidCfs reversed;
    reversed.reverse = true;
    PID forward, backward;
    InitPID(forward, pidCfs{}, 0.02f);
    InitPID(backward, reversed, 0.02f);
    for (float target : {10.0f, -3.0f, 25.0f})
        EXPECT_FLOAT_EQ(-forward.GetResult(2.0f, target), backward.GetResult(2.0f, target));

    // Coefficients again (as every frame does) keep the state.
    InitPID(forward, pidCfs{}, 0.02f);
    EXPECT_FLOAT_EQ(25.0f - 2.0f, forward.prevErr);
    PID paused;
    InitPID(paused, pidCfs{}, 0.0f);  // a zero step never divides by zero
    EXPECT_TRUE(std::isfinite(paused.GetResult(0.0f, 10.0f)));
}

TEST(PIDTest, SignedAngles) {
    EXPECT_FLOAT_EQ(-170.0f, SignedAngle(190.0f));
    EXPECT_FLOAT_EQ(180.0f, SignedAngle(180.0f));
    EXPECT_FLOAT_EQ(90.0f, SignedAngle2(0, 1, -1, 0));   // counter-clockwise: positive
    EXPECT_FLOAT_EQ(180.0f, SignedAngle2(0, 1, 0, -1));  // straight behind counts positive
    EXPECT_FLOAT_EQ(0.0f, SignedAngle2(0, 1, 0, 0));     // no direction: no angle
}

// The target attitude from a fuselage at the origin with its nose along +z.
TEST(AIPlaneTest, TargetAttitudeFromThePositionOfTheTarget) {
    using Alt = AIPlane::AltControlType;
    struct Case {
        const char* what;
        Alt alt;
        Vec3 target;
        float fuselageHeight;
        Vec3 expected;  // pitch, heading, bank
    };
    const Case cases[] = {
        {"100 m to the left", Alt::altAtTransformPos, {-100, 0, 0}, 0, {0, -90, 80}},
        {"100 m to the right", Alt::altAtTransformPos, {100, 0, 0}, 0, {0, 90, -80}},
        {"straight behind", Alt::altAtTransformPos, {0, 0, -100}, 0, {0, 180, 80}},
        {"ahead and 100 m up", Alt::altAtTransformPos, {0, 100, 100}, 0, {-45, 0, 0}},
        {"25 m higher", Alt::altOfTransformPos, {0, 25, 100}, 0, {-25, 0, 0}},
        {"100 m higher", Alt::altOfTransformPos, {0, 100, 100}, 0, {-40, 0, 0}},
        {"directly above", Alt::altOfTransformPos, {0, 30, 0}, 0, {-30, 0, 0}},
        {"start height 87.9", Alt::startAlt, {0, 500, 100}, 87.9f, {0.9f, 0, 0}},
    };
    for (const Case& c : cases) {
        test::SceneFixture f;
        Scene& s = f.NewScene();
        SceneNode& body = s.CreateNode("Fuselage");
        body.SetPosition({0, c.fuselageHeight, 0});
        AIPlane& ai = s.CreateNode("Pilot").AddComponent<AIPlane>();
        ai.fuselage = &body;
        ai.altControlType = c.alt;
        ai.targetType = AIPlane::TargetType::position;
        ai.targetPos = c.target;
        f.Start();
        ai.CalcAI();
        EXPECT_NEAR(c.expected.x, ai.targetRot.x, 1e-3f) << c.what;
        EXPECT_NEAR(c.expected.y, ai.targetRot.y, 1e-3f) << c.what;
        EXPECT_NEAR(c.expected.z, ai.targetRot.z, 1e-3f) << c.what;
        if (c.alt == Alt::startAlt) {
            EXPECT_EQ(87, ai.independentAlt);
        }
    }
}

// Each step: both ailerons get the bank command, the elevator the pitch, the rudder the heading
// the short way round, either way across 180; `none` leaves the servos at their last command,
// still under the autopilot.
TEST(AIPlaneTest, DrivesTheServosEveryPhysicsStep) {
    struct Case {
        const char* what;
        float heading, target, rudder;
    };
    const Case cases[] = {
        {"170 to -170 is 20 to the right", 170, -170, 20},
        {"-170 to 170 is 20 to the left", -170, 170, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SceneFixture f;
        Scene& s = f.NewScene();
        auto [body, servos, ai] = test::MakeAutopilotRig(s);
        body.SetEulerAngles({0, c.heading, 0});
        ai.targetRot = {-5, c.target, 10};
        ai.pitch.d = ai.roll.d = ai.yaw.d = 0.0f;  // proportional only: the command is the error
        f.Start();
        for (SimpleServo2* servo : servos) EXPECT_TRUE(servo->useAIInput);
        f.Frames(1, 0.02f);
        EXPECT_NEAR(10.0f, servos[0]->inputAI, 1e-3f);
        EXPECT_NEAR(10.0f, servos[1]->inputAI, 1e-3f);
        EXPECT_NEAR(-5.0f, servos[2]->inputAI, 1e-3f);
        EXPECT_NEAR(c.rudder, servos[3]->inputAI, 1e-3f);

        ai.targetType = AIPlane::TargetType::none;
        ai.targetRot = {30, 30, 30};
        f.Frames(3, 0.02f);
        EXPECT_NEAR(10.0f, servos[0]->inputAI, 1e-3f);
        EXPECT_NEAR(c.rudder, servos[3]->inputAI, 1e-3f);
    }
}

}  // namespace
}  // namespace aloft
