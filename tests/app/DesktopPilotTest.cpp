// The desktop road of a pilot's input, end to end: SDL key events -> the tilt stand-in's
// accelerometer -> InputManager's channels -> the servos -> a banking, pitching sailplane.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/InputManager.h"
#include "platform/devices/InputBindings.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/SdlInput.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::Wrap180;

// A held arrow key: full deflection of its channel.
const float kFullKey = 1.0f;

class DesktopPilotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    void SetUp() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        const std::string root = ALOFT_SOURCE_DIR;
        f.input.SetBindings(InputBindings::FromFile(root + "/assets/input/bindings.json"));
        f.engine.SetInputBackend(&backend);
        f.engine.LoadScene(root + "/assets/scenes/glide-test.json");
        fuselage = f.scene().FindPath("Sailplane/Fuselage");
        ASSERT_NE(nullptr, fuselage);
        f.Frames(120);  // two seconds of hands-off glide
    }

    static void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    float Channel(int n) const { return InputManager::Instance->GetChannel(n); }
    // Positive with the right wing down, as telemetry shows it (Euler z turns right up).
    float Bank() const { return -Wrap180(fuselage->eulerAngles().z); }
    // Trailing edge up is a positive turn about the surface's own x.
    float Deflection(const std::string& path) {
        return Wrap180(f.scene().FindPath(path)->localEulerAngles().x);
    }

    test::SceneFixture f;
    SdlInput backend;
    SceneNode* fuselage = nullptr;
};

TEST_F(DesktopPilotTest, RightArrowBanksRightAndLettingGoCentresTheAilerons) {
    if (backend.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    ASSERT_NEAR(Channel(1), 0.0f, 1e-6f);
    Key(SDL_SCANCODE_RIGHT, true);
    f.Frames(30);  // half a second
    EXPECT_NEAR(Channel(1), kFullKey, 1e-3f);
    EXPECT_GT(Deflection("Sailplane/AileronBay_R/Aileron_R"), 2.5f);
    EXPECT_LT(Deflection("Sailplane/AileronBay_L/Aileron_L"), -2.5f);
    EXPECT_GT(Bank(), 5.0f);

    Key(SDL_SCANCODE_RIGHT, false);
    f.Frames(60);
    EXPECT_NEAR(Channel(1), 0.0f, 1e-6f);
    EXPECT_NEAR(Deflection("Sailplane/AileronBay_R/Aileron_R"), 0.0f, 0.05f);
}

TEST_F(DesktopPilotTest, UpArrowPushesTheNoseDownAndDownArrowPullsItUp) {
    if (backend.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    const struct {
        SDL_Scancode key;
        float channelSign;
    } cases[] = {{SDL_SCANCODE_UP, -1.0f}, {SDL_SCANCODE_DOWN, +1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelSign < 0 ? "Up" : "Down");
        const float pitchBefore = Wrap180(fuselage->eulerAngles().x);
        Key(c.key, true);
        f.Frames(30);
        EXPECT_NEAR(Channel(2), kFullKey * c.channelSign, 1e-3f);
        // Trailing edge down on a push, up on a pull.
        EXPECT_GT(Deflection("Sailplane/Stabiliser/Elevator") * c.channelSign, 2.0f);
        // Euler x grows as the nose goes down.
        EXPECT_GT((Wrap180(fuselage->eulerAngles().x) - pitchBefore) * -c.channelSign, 1.0f);
        Key(c.key, false);
        f.Frames(180);
    }
}

// A held arrow ramps its channel to full deflection within about 0.3 s at any sensitivity (the
// stand-in tilts as far as that needs: 41.8 degrees at 1.5, 19.5 at 3), and letting go brings
// it back to level as fast.
TEST_F(DesktopPilotTest, AHeldArrowRampsToFullDeflectionAndLettingGoLevels) {
    if (backend.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    const struct {
        const char* name;
        SDL_Scancode key;
        int channel;
        float sign;
        float sensitivity;  // slider 0..1 of the 0..3 range
        float tiltDegrees;  // of the stand-in at full deflection
    } cases[] = {
        {"Right", SDL_SCANCODE_RIGHT, 1, 1.0f, 0.5f, 41.81f},
        {"Left", SDL_SCANCODE_LEFT, 1, -1.0f, 0.5f, 41.81f},
        {"Up", SDL_SCANCODE_UP, 2, -1.0f, 0.5f, 41.81f},
        {"Down", SDL_SCANCODE_DOWN, 2, 1.0f, 0.5f, 41.81f},
        {"Right at full sensitivity", SDL_SCANCODE_RIGHT, 1, 1.0f, 1.0f, 19.47f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputManager::Instance->SetTiltSens(c.sensitivity);
        f.Frames(2);
        Key(c.key, true);
        f.Frames(6);  // 0.1 s: on the way
        EXPECT_GT(Channel(c.channel) * c.sign, 0.2f);
        EXPECT_LT(Channel(c.channel) * c.sign, 0.8f);
        f.Frames(12);  // 0.3 s
        EXPECT_NEAR(Channel(c.channel), c.sign, 1e-3f);
        const float tilt = c.channel == 1 ? backend.tiltRollDegrees() : backend.tiltPitchDegrees();
        EXPECT_EQ(tilt, 0.0f) << "the keys leave the dragged tilt alone";
        const Vec3 g = f.input.acceleration();
        EXPECT_NEAR(std::asin(std::fabs(c.channel == 1 ? g.x : g.z)) * 57.2958f, c.tiltDegrees,
                    0.05f);
        Key(c.key, false);
        f.Frames(18);
        EXPECT_NEAR(Channel(c.channel), 0.0f, 1e-6f) << "level again";
        f.Frames(30);
    }
}

// Up held for 3 s is full down elevator: the sailplane dives.
TEST_F(DesktopPilotTest, UpHeldForThreeSecondsDivesTheSailplane) {
    if (backend.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    const RigidBody& body = *fuselage->GetComponent<RigidBody>();
    const float speedBefore = body.velocity().Length();
    Key(SDL_SCANCODE_UP, true);
    f.Frames(180);
    const float pitch = -Wrap180(fuselage->eulerAngles().x);  // nose up positive
    EXPECT_LT(pitch, -30.0f);
    EXPECT_LT(body.velocity().y, -8.0f);
    EXPECT_GT(body.velocity().Length(), speedBefore + 5.0f);
    Key(SDL_SCANCODE_UP, false);
}

}  // namespace
}  // namespace aloft
