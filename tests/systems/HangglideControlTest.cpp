#include "systems/HangglideControl.h"

#include <gtest/gtest.h>

#include <string>

#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kStep = 0.02f;  // one frame per physics step

// A pilot body turned away from the world axes and an A-frame body beside it, in no gravity.
struct HangRig : test::SceneFixture {
    Scene& s = NewScene();
    InputManager* input = &s.CreateNode("Input").AddComponent<InputManager>();
    SceneNode& frameNode = s.CreateNode("AFrame");
    SceneNode& pilotNode = s.CreateNode("Pilot");
    RigidBody* frame = &frameNode.AddComponent<RigidBody>();
    RigidBody* pilot = &pilotNode.AddComponent<RigidBody>();
    HangglideControl* control = &s.CreateNode("Control").AddComponent<HangglideControl>();

    HangRig() {
        s.sceneSettings().gravity = Vec3{};
        pilotNode.SetPositionAndRotation({0.3f, -1.0f, 0.4f}, Quat::Euler(10.0f, 35.0f, -20.0f));
        control->pilot = pilot;
        control->aFrame = frame;
        control->inputKey_Pitch = "HangPitch";
        control->inputKey_Roll = "HangRoll";
        Axis("HangPitch", 0.0f);
        Axis("HangRoll", 0.0f);
    }
    void Axis(const char* name, float v) { s.input().SetAxisOverride(name, v); }
};

// Roll and pitch, plain and reversed: the push eases in by a tenth of the target a frame, acts
// along the pilot's own axis, and the A-frame gets exactly the opposite at the pilot's position.
TEST(HangglideControlTest, PushEasesInAlongThePilotsAxesWithTheOppositeOnTheAFrame) {
    struct Case {
        const char* name;
        const char* axis;
        bool pitch;
        bool reverse;
        float sign;
    };
    const Case cases[] = {
        {"roll", "HangRoll", false, false, 1.0f},
        {"roll reversed", "HangRoll", false, true, -1.0f},
        {"pitch", "HangPitch", true, false, 1.0f},
        {"pitch reversed", "HangPitch", true, true, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HangRig r;
        r.control->gain_Roll = 200.0f;
        r.control->gain_Pitch = 200.0f;
        (c.pitch ? r.control->reverse_Pitch : r.control->reverse_Roll) = c.reverse;
        r.Start();
        r.Axis(c.axis, 1.0f);
        const Vec3 local = c.pitch ? Vec3::Forward() : Vec3::Right();
        for (float expected : {20.0f, 38.0f, 54.2f}) {
            r.Frames(1, kStep);
            r.control->onPhysicsStep();  // what the next step will push with
            const Vec3 world = r.pilotNode.rotation() * (local * (c.sign * expected));
            test::ExpectNear(local * (c.sign * expected), r.control->push(), 1e-3f);
            test::ExpectNear(world, r.pilot->pendingForce(), 1e-3f);
            test::ExpectNear(-world, r.frame->pendingForce(), 1e-3f);
            const Vec3 arm = r.pilotNode.position() - r.frame->worldCenterOfMass();
            test::ExpectNear(Vec3::Cross(arm, -world), r.frame->pendingTorque(), 1e-3f);
        }
        // Let go: the push decays by 0.9 a frame.
        r.Axis(c.axis, 0.0f);
        r.Frames(1, kStep);
        test::ExpectNear(local * (c.sign * 54.2f * 0.9f), r.control->push(), 1e-3f);
    }
}

// The pair is internal: held for a while, it moves the pilot against the A-frame but leaves the
// two bodies' total momentum at zero.
TEST(HangglideControlTest, PushMovesThePilotAgainstTheFrameWithoutMovingTheCraft) {
    HangRig r;
    r.control->gain_Roll = 50.0f;
    r.Start();
    r.Axis("HangRoll", 1.0f);
    r.Frames(30, kStep);
    const Vec3 momentum =
        r.pilot->velocity() * r.pilot->mass() + r.frame->velocity() * r.frame->mass();
    EXPECT_GT(Vec3::Dot(r.pilot->velocity(), r.pilotNode.right()), 0.1f);
    test::ExpectNear(Vec3{}, momentum, 1e-3f);
}

// The push is newtons whatever the frame rate: a held shift gives the pilot the same momentum
// per second at 30, 60 and 144 frames a second (added once a frame it gave 0.6, 1.2 and 2.9
// times as much).
TEST(HangglideControlTest, PushIsTheSameAtAnyFrameRate) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        HangRig r;
        r.control->gain_Roll = 50.0f;
        r.Start();
        r.Axis("HangRoll", 1.0f);
        r.Frames(static_cast<int>(fps * 2.0f), 1.0f / fps);  // the filter settles
        const Vec3 before = r.pilot->velocity();
        r.Frames(static_cast<int>(fps), 1.0f / fps);
        EXPECT_NEAR(50.0f / r.pilot->mass(), (r.pilot->velocity() - before).Length(), 0.5f);
    }
}

// With no axis named, the channels are read (the phone's tilt); a channel text that names no
// channel warns at start and reads nothing.
TEST(HangglideControlTest, EmptyAxisNamesReadTheChannels) {
    HangRig r;
    r.control->inputKey_Pitch.clear();
    r.control->inputKey_Roll.clear();
    r.control->channel_Roll = "5";
    r.control->channel_Pitch = "seven";
    r.control->gain_Roll = 100.0f;
    r.control->gain_Pitch = 100.0f;
    Log::Capture log;
    r.Start();
    EXPECT_TRUE(log.Contains("channel_Pitch \"seven\""));
    r.input->mobileInputs[4] = 0.5f;  // channel 5: nothing else writes it
    r.Frames(1, kStep);
    test::ExpectNear(Vec3{5.0f, 0.0f, 0.0f}, r.control->push(), 1e-4f);
    EXPECT_TRUE(r.input->ChannelInUse(5));
}

// A transmitter flies it through the channels: the right stick pushed away (elevator -) pushes
// the bar out as the pitch axis's + does, the stick right shifts the pilot right.
TEST(HangglideControlTest, AJoystickFliesItThroughTheChannels) {
    HangRig r;
    r.control->gain_Roll = 100.0f;
    r.control->gain_Pitch = 100.0f;
    r.Start();
    r.Axis("HangPitch", 0.9f);  // ignored while the joystick flies
    Joysticks& sticks = r.s.input().joysticks();
    sticks.Add(1, "tx", "Transmitter", 8);
    sticks.SetAxis(1, 3, -0.5f);  // mode 2: the right stick's y, pushed away
    sticks.SetAxis(1, 2, 0.25f);  // and right
    r.Frames(1, kStep);
    test::ExpectNear(Vec3{2.5f, 0.0f, 5.0f}, r.control->push(), 1e-4f);
    sticks.Remove(1);  // unplugged: the axes again
    r.Frames(1, kStep);
    test::ExpectNear(Vec3{2.25f, 0.0f, 13.5f}, r.control->push(), 1e-4f);
}

}  // namespace
}  // namespace aloft
