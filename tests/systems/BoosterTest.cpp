/*
 * Checks a thruster on a child node that pushes its parent's rigid body, mostly by calling its
 * physics and frame callbacks directly so that the result of a single step can be read. Thrust
 * comes from a smoothed throttle and two curves built at start, so a rig must be started before it
 * is stepped. The same smoothed throttle sets the volume and pitch of the sound sources. The last
 * two tests load scenes from text and expect errors, one while loading and the other at start.
 */
#include "systems/Booster.h"

#include <gtest/gtest.h>

#include <memory>

#include "input/InputManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/LoadError.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channels count from one and the array from zero, hence the kThrottle - 1 below.
constexpr int kThrottle = 3;

// Members are initialised in the order declared, so a node exists before a component or child is
// added to it.
struct BoosterRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& rocket = s.CreateNode("Rocket");
    RigidBody* rb = &rocket.AddComponent<RigidBody>();
    SceneNode& nozzle = s.CreateNode("Nozzle", &rocket);
    Booster* booster = &nozzle.AddComponent<Booster>();

    BoosterRig() { rb->SetUseGravity(false); }
    // The target and the filter's state get the same value, so the step's smoothing changes
    // nothing and the thrust matches the throttle asked for. From 0 the filter would cover only
    // about 0.01 of the way in one step.
    float ThrustAt(float throttle, float speed) {
        booster->aiIn = true;
        booster->inputAI = throttle;
        booster->inputLowPass = throttle;
        rb->SetVelocity({0.0f, 0.0f, speed});
        booster->onPhysicsStep();
        return booster->thrust();
    }
};

TEST(BoosterTest, CurvesAreBuiltAtStartAndTheSpeedScaleDoubled) {
    BoosterRig r;
    r.Start();
    EXPECT_EQ(300.0f, r.booster->thrustVel_Max);
    for (float u : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(u * u * u, r.booster->thrustVsRPMCurve.Evaluate(u), 1e-6f) << u;
    EXPECT_NEAR(0.9f, r.booster->thrustVsVelocityCurve.Evaluate(0.0f), 1e-6f);
    EXPECT_NEAR(1.0f, r.booster->thrustVsVelocityCurve.Evaluate(0.5f), 1e-6f);
    EXPECT_NEAR(0.0f, r.booster->thrustVsVelocityCurve.Evaluate(1.0f), 1e-6f);
}

TEST(BoosterTest, ThrustFollowsThrottleCubedAndSpeedOverGround) {
    struct Case {
        const char* name;
        float throttle;
        float speed;     // m/s
        float expected;  // N
    };
    // Thrust is 1150 N x throttle cubed x the speed curve at speed / 300. At rest the curve gives
    // 0.9, so 1035 N; at 150 m/s it gives 1, so half throttle yields 1150 x 0.125 = 143.75 N.
    const Case cases[] = {
        {"full, at rest", 1.0f, 0.0f, 1035.0f},
        {"full, 150 m/s (the peak)", 1.0f, 150.0f, 1150.0f},
        {"full, 300 m/s", 1.0f, 300.0f, 0.0f},
        {"full, beyond", 1.0f, 400.0f, 0.0f},
        {"half, 150 m/s", 0.5f, 150.0f, 143.75f},
        {"idle", 0.0f, 150.0f, 0.0f},
    };
    for (const Case& c : cases) {
        BoosterRig r;
        r.Start();
        EXPECT_NEAR(c.expected, r.ThrustAt(c.throttle, c.speed), 0.02f) << c.name;
    }
}

TEST(BoosterTest, PushesForwardWithTheChannelAndTheAiFlag) {
    BoosterRig r;
    r.Start();
    r.input->mobileInputs[kThrottle - 1] = 0.0f;  // half throttle
    r.booster->onPhysicsStep();
    EXPECT_NEAR(0.5f * 0.00999999f, r.booster->inputLowPass, 1e-7f);
    r.booster->aiIn = true;
    r.booster->inputAI = 1.0f;
    // Back to zero, so that this step too shows a single filter gain, now on a target of 1.
    r.booster->inputLowPass = 0.0f;
    r.booster->onPhysicsStep();
    EXPECT_NEAR(0.00999999f, r.booster->inputLowPass, 1e-7f);

    r.rb->ClearPending();
    r.ThrustAt(1.0f, 0.0f);
    test::ExpectNear({0.0f, 0.0f, 1035.0f}, r.rb->pendingForce(), 0.02f);
}

TEST(BoosterTest, CrossFadeLoudnessGrowsWithThrottleSquared) {
    BoosterRig r;
    for (int i = 0; i < 3; ++i) {
        auto clip = std::make_shared<AudioClip>();
        clip->samples.assign(100, 0.0f);
        r.booster->sfx_Thrust.push_back(clip);
    }
    r.Start();
    ASSERT_EQ(3, r.booster->numSFX);
    // c = 1.5, L = 0.1 + 0.9 x 0.5625 = 0.60625.
    r.booster->inputLowPass = 0.75f;
    r.booster->onFrame();
    // Position 1.5 lies midway between sources 1 and 2, so each gets half the loudness: 0.60625 /
    // 2 = 0.303125. Source 0 is 1.5 away, outside its window, and keeps its volume of 0 and pitch
    // of 1.
    for (size_t i : {1u, 2u}) {
        EXPECT_NEAR(0.303125f, r.booster->audioSource[i]->volume(), 1e-6f) << i;
        EXPECT_NEAR(0.6f + 0.8f * 0.60625f, r.booster->audioSource[i]->pitch(), 1e-6f) << i;
    }
    EXPECT_EQ(0.0f, r.booster->audioSource[0]->volume());
    EXPECT_EQ(1.0f, r.booster->audioSource[0]->pitch());

    BoosterRig synth;
    synth.Start();
    EXPECT_EQ(4, synth.booster->numSFX);
}

// A speed scale of 0 would divide by zero: both refuse it where the file sets it.
TEST(BoosterTest, ASpeedScaleOfZeroIsRefusedAtLoad) {
    for (const char* type : {"Booster", "SimplePropEngine"}) {
        test::SceneFixture f;
        try {
            f.LoadText(std::string(R"({"objects": [{"name": "Rocket", "components": [
                {"type": "RigidBody"}, {"type": ")") +
                           type + R"(", "thrustVel_Max": 0}]}]})",
                       "rocket.json");
            ADD_FAILURE() << type << ": no error";
        } catch (const LoadError& err) {
            EXPECT_NE(std::string::npos, err.message().find("thrustVel_Max")) << err.message();
        }
    }
}

// Both power plants refuse to load with nothing to push, naming the file and the object.
TEST(BoosterTest, APowerPlantWithoutABodyIsALoadError) {
    for (const char* type : {"Booster", "SimplePropEngine"}) {
        test::SceneFixture f;
        f.LoadText(std::string(R"({"objects": [{"name": "Rocket", "children": [{"name": "Nozzle",
            "components": [{"type": ")") +
                       type + R"("}]}]}]})",
                   "rocket.json");
        // Loading stays outside the try block: the text itself is accepted, and the missing body
        // is reported at start.
        try {
            f.Start();
            ADD_FAILURE() << type << ": no error";
        } catch (const LoadError& err) {
            EXPECT_EQ("rocket.json", err.file()) << type;
            EXPECT_NE(std::string::npos, err.message().find(std::string(type) +
                                                            " on 'Rocket/Nozzle': needs a "
                                                            "RigidBody on its node or an ancestor"))
                << err.message();
        }
    }
}

}  // namespace
}  // namespace aloft
