#include "systems/SimpleMotor.h"

#include <gtest/gtest.h>

#include "input/InputManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channel 5 is not rewritten by the manager's own frame, so a test can hold it.
constexpr int kThrottle = 5;

// A wheel of 2 kg on a hinge about x, fixed to the world, free of the ground. Its engine is
// small enough (5 N·m) that the wheel gains little speed in one physics step, so the torque
// set once a frame follows the engine speed.
struct WheelRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* pilot = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& wheel = s.CreateNode("Wheel");
    HingeJoint* hinge = nullptr;
    SimpleMotor* motor = nullptr;

    WheelRig() {
        wheel.SetPosition({0, 5, 0});
        auto& rb = wheel.AddComponent<RigidBody>();
        rb.SetMass(2.0f);
        auto& shape = wheel.AddComponent<CapsuleCollider>();
        shape.radius = 0.3f;
        shape.height = 0.2f;
        shape.direction = 0;
        hinge = &wheel.AddComponent<HingeJoint>();
        motor = &wheel.AddComponent<SimpleMotor>();
        motor->channel = kThrottle;
        motor->playSFX = false;
        motor->maxTorque = 5.0f;
    }
    void Hold(float v) { pilot->mobileInputs[kThrottle - 1] = v; }
    Input& keys() { return input; }
};

TEST(SimpleMotorTest, TorqueCurveTimesThrottleAndRatio) {
    WheelRig r;
    r.motor->maxTorque = 500.0f;
    r.Start();
    EXPECT_FLOAT_EQ(5.625f, r.motor->gearRatio);
    struct Case {
        float rpm, throttle, force;
    };
    const Case cases[] = {
        {0, 1, 1968.75f},                            // 70 % of 500 N·m at standstill, x 5.625
        {4900, 1, 2812.5f},                          // the peak at 70 % of maxRPM
        {7000, 1, 0},                                // none at maxRPM
        {9000, 1, 0},                                // nor beyond
        {4900, 0.5f, 1406.25f}, {0, 0.04f, 5.625f},  // below minThrottle: the braking coefficient
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.force, r.motor->Torque(c.rpm, c.throttle) * r.motor->gearRatio, 1e-2f)
            << c.rpm << " rpm, throttle " << c.throttle;
}

TEST(SimpleMotorTest, ThrottleEasesInAndDrivesTheHinge) {
    WheelRig r;
    r.Start();
    r.Hold(1.0f);
    for (float expected : {0.3f, 0.51f, 0.657f}) {
        r.Frames(1);
        EXPECT_NEAR(expected, r.motor->throttle, 1e-5f);
    }
    EXPECT_TRUE(r.hinge->useMotor);
    EXPECT_FLOAT_EQ(SimpleMotor::tVel, r.hinge->motor.targetVelocity);
    r.Frames(300);
    // Spun up until the curve falls away near maxRPM.
    EXPECT_GT(r.motor->engineRPM, 6000.0f);
    EXPECT_LT(r.motor->engineRPM, 7000.0f);
    // 0.167 rpm per degree a second of the wheel, times the overall ratio 5.625.
    EXPECT_NEAR(r.motor->engineRPM, r.hinge->velocity() * 0.939375f, 1.0f);
}

TEST(SimpleMotorTest, ReverseDrivesTheOtherWay) {
    WheelRig r;
    r.motor->reverse = true;
    r.Start();
    r.Hold(1.0f);
    r.Frames(60);
    EXPECT_FLOAT_EQ(-SimpleMotor::tVel, r.hinge->motor.targetVelocity);
    EXPECT_LT(r.hinge->velocity(), -100.0f);
}

// With the throttle shut the engine holds the wheel back, whichever way it turns, and never
// drives it the other way once it has stopped.
TEST(SimpleMotorTest, EngineBrakingActsAgainstTheTurning) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        WheelRig r;
        r.motor->reverse = reverse;
        r.Start();
        r.Hold(1.0f);
        r.Frames(60);
        const float spinning = r.hinge->velocity();
        r.Hold(-1.0f);
        r.Frames(30);  // throttle below 0.05 after 9 frames
        EXPECT_LT(r.motor->throttle, SimpleMotor::minThrottle);
        EXPECT_FLOAT_EQ(reverse ? 1.0f : -1.0f, r.motor->engineTorqueDir);
        EXPECT_FLOAT_EQ(1.0f * r.motor->gearRatio, r.hinge->motor.force);
        EXPECT_LT(std::abs(r.hinge->velocity()), std::abs(spinning));
        r.Frames(300);
        EXPECT_NEAR(0.0f, r.hinge->velocity(), 1.0f);
        r.Frames(120);  // and it stays stopped
        EXPECT_NEAR(0.0f, r.hinge->velocity(), 1.0f);
    }
}

TEST(SimpleMotorTest, GearKeysChangeTheRatio) {
    WheelRig r;
    r.Start();
    // A goes down on frames 0 and 2, D on frame 4 with A together on frame 6.
    int frame = 0;
    r.engine.afterInput = [&](Engine&) {
        switch (frame++) {
            case 0:
            case 2:
                r.keys().KeyDown("A");
                break;
            case 1:
            case 3:
                r.keys().KeyUp("A");
                break;
        }
    };
    r.Frames(4);
    EXPECT_NEAR(3.6f, r.motor->gearRatio, 1e-5f);  // 5.625 x 0.8 x 0.8
    r.engine.afterInput = [&](Engine&) {
        switch (frame++) {
            case 4:
                r.keys().KeyDown("D");
                break;
            case 5:
                r.keys().KeyUp("D");
                break;
            case 6:
                r.keys().KeyDown("A"), r.keys().KeyDown("D");
                break;
        }
    };
    r.Frames(2);
    EXPECT_NEAR(4.5f, r.motor->gearRatio, 1e-5f);
    r.Frames(1);
    EXPECT_NEAR(4.5f, r.motor->gearRatio, 1e-5f);  // both in one frame cancel out
    // Two taps of A quicker than a frame: two gears down.
    r.engine.afterInput = [&](Engine&) {
        r.keys().KeyUp("A"), r.keys().KeyUp("D");
        r.keys().KeyDown("A"), r.keys().KeyUp("A"), r.keys().KeyDown("A");
        r.engine.afterInput = nullptr;
    };
    r.Frames(1);
    EXPECT_NEAR(2.88f, r.motor->gearRatio, 1e-5f);  // 4.5 x 0.8 x 0.8
}

TEST(SimpleMotorTest, SoundBankCrossFadesWithEngineSpeed) {
    {
        WheelRig r;
        r.motor->playSFX = true;
        r.Start();
        ASSERT_EQ(3, r.motor->numSFX);  // synthesised when none are authored
        ASSERT_EQ(3u, r.wheel.GetComponents<AudioSource>().size());
        r.Hold(1.0f);
        r.Frames(300);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.motor->audioSource[i]->isPlaying()) << i;
        EXPECT_GT(r.motor->audioSource[2]->volume(), 0.5f) << "near maxRPM the top voice leads";
    }
    // At a set engine speed, of maxRPM 7000: the three voices' windows centre on 0, 3500 and
    // 7000 rpm and reach the next centre; loudness 0.1 + 0.9 x share squared, the pitch of the
    // voices heard 0.6 + 0.8 x loudness.
    struct Case {
        float rpm;
        float volume[3];
        float pitch;  // of the voices heard
    };
    const Case cases[] = {
        {0, {0.1f, 0, 0}, 0.68f},
        {3500, {0, 0.325f, 0}, 0.86f},
        {5250, {0, 0.303125f, 0.303125f}, 1.085f},  // loudness 0.60625, half of it each
        {7000, {0, 0, 1}, 1.4f},
        {9000, {0, 0, 1}, 1.4f},  // beyond maxRPM as at it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        WheelRig r;
        r.motor->playSFX = true;
        r.motor->engineBrakingCoeff = 0.0f;  // throttle shut and no braking: the wheel runs free
        r.wheel.GetComponent<RigidBody>()->SetAngularDrag(0.0f);
        r.Start();
        // Degrees per second of the wheel for this engine speed at the overall ratio 5.625.
        const float wheelDps = c.rpm / (0.167f * 5.625f);
        r.wheel.GetComponent<RigidBody>()->SetAngularVelocity({wheelDps * 0.017453292f, 0, 0});
        r.Frames(1, 0.02f);
        ASSERT_NEAR(c.rpm, r.motor->engineRPM, 0.5f);
        for (int i = 0; i < 3; ++i) {
            const AudioSource* source = r.motor->audioSource[static_cast<size_t>(i)].get();
            EXPECT_NEAR(c.volume[i], source->volume(), 1e-3f) << i;
            if (c.volume[i] > 0.0f) EXPECT_NEAR(c.pitch, source->pitch(), 1e-3f) << i;
        }
    }
}

}  // namespace
}  // namespace aloft
