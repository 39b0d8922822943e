#include "systems/SimpleServo2.h"

#include <gtest/gtest.h>

#include <memory>

#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Quat.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Channels 3 and 5 are not rewritten by the manager's own frame, so tests can hold them.
constexpr int kMain = 3;
constexpr int kMix = 5;
const Vec3 kBox{0.6f, 0.02f, 0.2f};  // far corner (0.3, 0.01, 0.1)

struct Servo2Rig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& wing = s.CreateNode("Wing");
    SceneNode& surface = s.CreateNode("Elevator", &wing);
    SimpleServo2* servo = nullptr;

    explicit Servo2Rig(bool withMesh = true) {
        if (withMesh)
            surface.AddComponent<MeshRenderer>().mesh = std::make_shared<Mesh>(MeshGen::Box(kBox));
        servo = &surface.AddComponent<SimpleServo2>();
        servo->channel = kMain;
        servo->channel_Mix = kMix;
    }
    void Hold(int channel, float v) { input->mobileInputs[static_cast<size_t>(channel - 1)] = v; }
};

TEST(SimpleServo2Test, DeflectionEasesTowardsTheCommandEachFrame) {
    Servo2Rig r;
    r.Start();
    r.Hold(kMain, 1.0f);
    for (float expected : {6.0f, 10.8f, 14.64f}) {
        r.Frames(1);
        EXPECT_NEAR(expected, r.servo->rot(), 1e-4f);
    }
    // A single channel is not clamped: a strong tilt reading throws further than full scale.
    r.Hold(kMain, 1.5f);
    r.Frames(200);
    EXPECT_NEAR(45.0f, r.servo->rot(), 1e-3f);
}

// servoSpd 1.5 is clamped to 1, so each case's deflection is the target after one frame (an
// unclamped weight would overshoot to 1.5 times it).
TEST(SimpleServo2Test, CommandFromChannelsMixOrAutopilot) {
    struct Case {
        const char* name;
        void (*setUp)(SimpleServo2&);
        float main;
        float mix;
        float expectedRot;
    };
    const Case cases[] = {
        {"plain", [](SimpleServo2&) {}, 0.5f, 0.0f, 15.0f},
        {"reverse", [](SimpleServo2& s) { s.reverse = true; }, 0.5f, 0.0f, -15.0f},
        {"offset", [](SimpleServo2& s) { s.offset = 5.0f; }, 0.5f, 0.0f, 20.0f},
        {"mix clamps", [](SimpleServo2& s) { s.useMix = true; }, 0.8f, 0.6f, 30.0f},
        {"reverse mix",
         [](SimpleServo2& s) {
             s.useMix = true;
             s.reverseMix = true;
         },
         0.8f, 0.6f, 6.0f},
        {"reverse mix needs mix", [](SimpleServo2& s) { s.reverseMix = true; }, 0.8f, 0.6f, 24.0f},
        {"mix gains",
         [](SimpleServo2& s) {
             s.useMix = true;
             s.mixGain_1 = 0.5f;
             s.mixGain_2 = -0.25f;
         },
         0.8f, 0.4f, 9.0f},
        // A channel number the manager rejects would throw if the channels were read.
        {"autopilot",
         [](SimpleServo2& s) {
             s.useAIInput = true;
             s.inputAI = 2.0f;
             s.channel = 99;
             s.useMix = true;
             s.channel_Mix = 99;
         },
         -0.5f, -0.5f, 30.0f},
    };
    for (const Case& c : cases) {
        Servo2Rig r;
        r.servo->servoSpd = 1.5f;
        c.setUp(*r.servo);
        r.Start();
        EXPECT_FLOAT_EQ(1.0f, r.servo->servoSpd) << c.name;
        r.Hold(kMain, c.main);
        r.Hold(kMix, c.mix);
        r.Frames(1);
        EXPECT_NEAR(c.expectedRot, r.servo->rot(), 1e-4f) << c.name;
        r.Frames(2);
        EXPECT_NEAR(c.expectedRot, r.servo->rot(), 1e-4f) << c.name;
    }
}

TEST(SimpleServo2Test, HingePointComesFromTheMeshBounds) {
    struct Case {
        Vec3 authored;
        Vec3 expected;
    };
    const Case cases[] = {{{0, 0, 1}, {0, 0, 0.1f}}, {{1, -2, -1}, {0.3f, -0.02f, -0.1f}}};
    for (const Case& c : cases) {
        Servo2Rig r;
        r.servo->pivotOffset = c.authored;
        r.Start();
        test::ExpectNear(c.expected, r.servo->pivotOffset);
    }
}

TEST(SimpleServo2Test, WithoutAMeshWarnsOnceAndKeepsTheAuthoredPoint) {
    Log::Capture log;
    Servo2Rig r(/*withMesh=*/false);
    r.servo->pivotOffset = {0, 0, 0.5f};
    r.Start();
    r.Hold(kMain, 1.0f);
    r.Frames(5);
    EXPECT_EQ(1, log.count());
    EXPECT_TRUE(log.Contains("Wing/Elevator"));
    test::ExpectNear({0, 0, 0.5f}, r.servo->pivotOffset);
    EXPECT_GT(r.servo->rot(), 0.0f);
}

// The surface sits under a turned, moved wing with a rolled, scaled rest pose; a twin node with
// the same rest pose gives the expected world points.
TEST(SimpleServo2Test, TurnsAboutTheHingeLineFromTheRestPose) {
    Servo2Rig r;
    r.wing.SetPosition({1, 2, 3});
    r.wing.SetRotation(Quat::Euler(0, 30, 0));
    const Vec3 restPos{0.2f, 0, -0.15f};
    const Vec3 restEuler{0, 0, 10};
    r.surface.SetLocalPosition(restPos);
    r.surface.SetLocalEulerAngles(restEuler);
    r.surface.SetLocalScale(Vec3::One() * 2.0f);
    SceneNode& twin = r.s.CreateNode("Twin", &r.wing);
    twin.SetLocalPosition(restPos);
    twin.SetLocalEulerAngles(restEuler);
    twin.SetLocalScale(Vec3::One() * 2.0f);
    r.servo->servoSpd = 1.0f;
    r.Start();

    const Vec3 hinge{0, 0, 0.1f};
    const Vec3 trailingEdge{0, 0, -0.1f};
    // Left-handed +30 about +x lifts a point behind the hinge: (0,0,-0.2) -> (0, 0.1, -0.1732).
    const Vec3 liftedEdge{0, 0.1f, 0.1f - 0.17320508f};

    r.Hold(kMain, 1.0f);
    r.Frames(1);
    test::ExpectNear(twin.TransformPoint(hinge), r.surface.TransformPoint(hinge), 1e-5f);
    test::ExpectNear(twin.TransformPoint(liftedEdge), r.surface.TransformPoint(trailingEdge),
                     1e-5f);

    const Vec3 pos = r.surface.localPosition();
    const Quat rot = r.surface.localRotation();
    r.Frames(300);  // a steady command holds the same pose
    test::ExpectNear(pos, r.surface.localPosition(), 1e-6f);
    EXPECT_LT(Quat::Angle(rot, r.surface.localRotation()), 1e-3f);

    r.Hold(kMain, 0.0f);
    r.Frames(1);
    test::ExpectNear(restPos, r.surface.localPosition(), 1e-6f);
    test::ExpectNear(twin.TransformPoint(trailingEdge), r.surface.TransformPoint(trailingEdge),
                     1e-5f);
}

}  // namespace
}  // namespace aloft
