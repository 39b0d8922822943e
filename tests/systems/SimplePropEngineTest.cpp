#include "systems/SimplePropEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flight/FluidEffector3.h"
#include "input/InputManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channel 3 is the throttle slider's: nothing rewrites it once the manager has started.
constexpr int kThrottle = 3;

std::shared_ptr<AudioClip> SilentClip() {
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(100, 0.0f);
    return clip;
}

// A weightless box with an aerodynamic part and the engine on a child node turned to face +x,
// so that the thrust's direction is the engine node's and not the body's.
struct PropRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& plane = s.CreateNode("Plane");
    RigidBody* rb = nullptr;
    FluidEffector3* fe = nullptr;
    SceneNode& mount = s.CreateNode("Mount", &plane);
    SimplePropEngine* engine = nullptr;

    explicit PropRig(int clips = 0) {
        plane.AddComponent<MeshRenderer>().mesh =
            std::make_shared<Mesh>(MeshGen::Box({0.1f, 0.1f, 1.0f}));
        rb = &plane.AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        fe = &plane.AddComponent<FluidEffector3>();
        mount.SetLocalPosition({0.0f, 0.0f, 0.5f});
        mount.SetLocalRotation(Quat::Euler({0.0f, 90.0f, 0.0f}));
        engine = &mount.AddComponent<SimplePropEngine>();
        for (int i = 0; i < clips; ++i) engine->sfx_Thrust.push_back(SilentClip());
    }
    // Holds the smoothed throttle at `throttle` (a steady command keeps it there) and runs one
    // physics step of the engine alone.
    float ThrustAt(float throttle, Vec3 velocity, Vec3 wind = {}) {
        engine->useAIInput = true;
        engine->inputAI = throttle;
        engine->inputLowPass = throttle;
        rb->SetVelocity(velocity);
        fe->wind = wind;
        engine->onPhysicsStep();
        return engine->thrust();
    }
};

TEST(SimplePropEngineTest, ThrustFallsWithAirspeedAndGrowsWithThrottleSquared) {
    struct Case {
        const char* name;
        float throttle;
        Vec3 velocity;
        Vec3 wind;
        float expected;  // N
    };
    const Case cases[] = {
        {"full, at rest", 1.0f, {}, {}, 1150.0f},
        {"full, 75 m/s", 1.0f, {0, 0, 75}, {}, 575.0f},
        {"full, 150 m/s", 1.0f, {0, 0, 150}, {}, 0.0f},
        {"full, beyond 150 m/s", 1.0f, {0, 0, 220}, {}, 0.0f},
        {"half, at rest", 0.5f, {}, {}, 287.5f},
        {"idle", 0.0f, {}, {}, 0.0f},
        // Airspeed is the speed through the air, whichever way the body moves.
        {"at rest in a 75 m/s headwind", 1.0f, {}, {0, 0, -75}, 575.0f},
        {"75 m/s with a 75 m/s tailwind", 1.0f, {0, 0, 75}, {0, 0, 75}, 1150.0f},
        {"sideways 75 m/s", 1.0f, {75, 0, 0}, {}, 575.0f},
    };
    for (const Case& c : cases) {
        PropRig r;
        r.Start();
        EXPECT_NEAR(c.expected, r.ThrustAt(c.throttle, c.velocity, c.wind), 0.02f) << c.name;
    }
}

TEST(SimplePropEngineTest, PushesAlongItsNodesForwardAtItsNode) {
    PropRig r;
    r.Start();
    r.rb->ClearPending();
    r.ThrustAt(1.0f, {});
    test::ExpectNear({1150.0f, 0.0f, 0.0f}, r.rb->pendingForce(), 0.02f);
    // Applied at the nose, 0.5 m ahead of the centre of mass: a yawing torque about up.
    EXPECT_NEAR(575.0f, r.rb->pendingTorque().y, 0.02f);
}

TEST(SimplePropEngineTest, ThrottleFromChannelIsMappedClampedAndSmoothed) {
    struct Case {
        float channel;
        float throttle;
    };
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.5f}, Case{1.0f, 1.0f}, Case{1.6f, 1.0f},
                          Case{-3.0f, 0.0f}}) {
        PropRig r;
        r.Start();
        r.input->mobileInputs[kThrottle - 1] = c.channel;
        r.engine->onPhysicsStep();
        EXPECT_NEAR(c.throttle * 0.00999999f, r.engine->inputLowPass, 1e-7f) << c.channel;
    }
    // A step to full throttle: 63 % of the way after 100 steps, from idle at start.
    PropRig r;
    r.Start();
    EXPECT_EQ(0.0f, r.engine->inputLowPass);
    r.input->mobileInputs[kThrottle - 1] = 1.0f;
    for (int i = 0; i < 100; ++i) r.engine->onPhysicsStep();
    EXPECT_NEAR(1.0f - std::pow(0.99f, 100.0f), r.engine->inputLowPass, 1e-4f);
}

TEST(SimplePropEngineTest, AiInputReplacesTheChannelUnclamped) {
    PropRig r;
    r.Start();
    r.input->mobileInputs[kThrottle - 1] = 1.0f;
    r.engine->useAIInput = true;
    r.engine->inputAI = 2.0f;
    r.engine->onPhysicsStep();
    EXPECT_NEAR(2.0f * 0.00999999f, r.engine->inputLowPass, 1e-7f);
    r.engine->inputAI = 0.0f;
    r.engine->inputLowPass = 0.0f;
    r.engine->onPhysicsStep();
    EXPECT_EQ(0.0f, r.engine->inputLowPass);  // the open channel is not read
}

TEST(SimplePropEngineTest, CrossFadesItsSourcesByThrottle) {
    PropRig r(3);
    r.Start();
    ASSERT_EQ(3, r.engine->numSFX);
    ASSERT_EQ(3u, r.engine->audioSource.size());
    for (const auto& h : r.engine->audioSource) {
        const AudioSource* a = h.get();
        ASSERT_NE(nullptr, a);
        EXPECT_TRUE(a->loop && a->isPlaying());
        EXPECT_EQ(0.0f, a->volume());
        EXPECT_EQ(1.0f, a->spatialBlend());
        EXPECT_EQ(60.0f, a->minDistance());
        EXPECT_EQ(5000.0f, a->maxDistance());
        EXPECT_EQ(&r.mount, &a->node());
    }
    auto src = [&](int i) { return r.engine->audioSource[static_cast<size_t>(i)].get(); };

    // Idle: c = 0, L = 0.1: source 0 at 0.1, source 1 at the edge of its window (0), source 2
    // outside it and untouched.
    r.engine->inputLowPass = 0.0f;
    r.engine->onFrame();
    EXPECT_NEAR(0.1f, src(0)->volume(), 1e-6f);
    EXPECT_NEAR(0.68f, src(0)->pitch(), 1e-6f);
    EXPECT_EQ(0.0f, src(1)->volume());
    EXPECT_NEAR(0.68f, src(1)->pitch(), 1e-6f);
    EXPECT_EQ(1.0f, src(2)->pitch());

    // c = 1.5, L = 0.775: sources 1 and 2 share it; source 0 keeps its idle setting.
    r.engine->inputLowPass = 0.75f;
    r.engine->onFrame();
    EXPECT_NEAR(0.3875f, src(1)->volume(), 1e-6f);
    EXPECT_NEAR(0.3875f, src(2)->volume(), 1e-6f);
    EXPECT_NEAR(1.22f, src(1)->pitch(), 1e-6f);
    EXPECT_NEAR(1.22f, src(2)->pitch(), 1e-6f);
    EXPECT_NEAR(0.1f, src(0)->volume(), 1e-6f);
    EXPECT_NEAR(0.68f, src(0)->pitch(), 1e-6f);
}

TEST(SimplePropEngineTest, NoClipsGiveTheSynthesisedBankUnlessSwitchedOff) {
    PropRig r;
    r.Start();
    EXPECT_EQ(4, r.engine->numSFX);
    for (const auto& clip : r.engine->sfx_Thrust) EXPECT_GT(clip->frameCount(), 0);

    PropRig silent;
    silent.engine->sfx_Synth = false;
    silent.Start();
    EXPECT_EQ(0, silent.engine->numSFX);
    EXPECT_TRUE(silent.engine->audioSource.empty());
    silent.engine->inputLowPass = 1.0f;
    silent.engine->onFrame();  // nothing to fade, no error
}

TEST(SimplePropEngineTest, SpinsItsNodeAboutForwardEachFrame) {
    PropRig r;
    r.Start();
    const Quat rest = r.mount.localRotation();
    r.engine->useAIInput = true;
    r.engine->inputAI = 0.5f;
    r.engine->inputLowPass = 0.5f;
    r.Frames(1);
    const float lp = r.engine->inputLowPass;  // after the frame's physics steps
    const Quat expected = rest * Quat::AngleAxis(-100.0f * lp, Vec3::Forward());
    test::ExpectNear(expected * Vec3::Up(), r.mount.localRotation() * Vec3::Up(), 1e-4f);
    test::ExpectNear(rest * Vec3::Forward(), r.mount.localRotation() * Vec3::Forward(), 1e-5f);
}

}  // namespace
}  // namespace aloft
