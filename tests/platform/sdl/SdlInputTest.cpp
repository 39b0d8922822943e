// SdlInput fed with synthetic SDL events (SDL_PushEvent) and a virtual game controller: what
// the game then reads from Input.

#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "tests/support/Approx.h"

namespace aloft {
namespace {

// Mouse events arrive in points and Input reports pixels, so the tests expect each mouse
// coordinate doubled.
constexpr int kWindowW = 640, kWindowH = 360;       // points
constexpr int kDrawableW = 1280, kDrawableH = 720;  // pixels: a 2x high-DPI screen

void ExpectPixels(Vec2 actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

// Drives the backend through SDL's real event queue: the helpers push events, Frame() polls them
// into input_, and the test reads input_. Nothing reaches input_ until Frame() runs, so events
// pushed together arrive in the same frame.
class SdlInputTest : public ::testing::Test {
protected:
    // SDL counts subsystem starts, so this call and the quit in TearDownTestSuite must name the
    // same flags.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0)
            << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }

    void SetUp() override {
        // The queue belongs to the process, not to the fixture, so events left by an earlier test
        // would otherwise show up in this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        backend_.SetViewSize(kWindowW, kWindowH, kDrawableW, kDrawableH);
        // A pointer scale of 1 makes "Mouse X" and "Mouse Y" read as plain pixels, so the expected
        // values can be worked out by hand.
        input_.SetBindings(InputBindings::FromText(R"({"axes": {
            "Stick X": {"controller": {"axis": "leftx"}},
            "Stick Y": {"controller": {"axis": "lefty"}},
            "Trigger": {"controller": {"axis": "righttrigger"}}}, "pointer": {"scale": 1}})",
                                                   "test bindings"));
    }

    // One engine frame around whatever was pushed since the last one.
    void Frame() {
        input_.BeginFrame();
        // Poll has to run between BeginFrame and EndEvents. Axis values are settled at the end of
        // the frame, so anything that Poll derives from an axis lags one frame behind.
        backend_.Poll(input_, 0.0);
        input_.EndEvents(1.0f / 60.0f);
    }

    // SDL copies the event into its queue, so passing a local one is fine. A result of 1 means
    // queued; 0 means that a filter dropped it. The assert leaves this helper, not the calling
    // test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // Just the scancode is filled in and the keycode stays 0, so a lookup by the layout's letter
    // instead of the key's position would find nothing.
    static void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        Push(e);
    }
    // The position and the step are independent fields in SDL: dx and dy are not derived from x
    // and y, so a test that reads a mouse axis or drags has to pass them too.
    static void Motion(int x, int y, int dx = 0, int dy = 0, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
        Push(e);
    }
    static void Button(Uint8 button, bool down, int x = 0, int y = 0, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x, e.button.y = y;
        Push(e);
    }
    // Finger positions are fractions of the window from 0 to 1, with y counted downwards, unlike
    // the points used for the mouse.
    static void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x, e.tfinger.y = y;
        Push(e);
    }
    static void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    }

    Input input_;
    // Holds no link to input_, which is handed over at each Poll. That lets the quit test run
    // other backends on the same input_.
    SdlInput backend_;
};

TEST_F(SdlInputTest, KeysArriveByPositionWithCanonicalNames) {
    const std::pair<SDL_Scancode, const char*> cases[] = {
        {SDL_SCANCODE_A, "A"},
        {SDL_SCANCODE_Z, "Z"},
        {SDL_SCANCODE_1, "1"},
        {SDL_SCANCODE_0, "0"},
        {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_KP_0, "Keypad0"},
        {SDL_SCANCODE_KP_7, "Keypad7"},
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_LSHIFT, "LeftShift"},
        {SDL_SCANCODE_RCTRL, "RightCtrl"},
        {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_GRAVE, "Backquote"},
        {SDL_SCANCODE_KP_ENTER, "KeypadEnter"},
        {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    };
    // The keys go down together and are checked after one frame, so two codes mapped to one name
    // would leave the other name unpressed.
    for (const auto& [code, name] : cases) Key(code, true);
    Frame();
    for (const auto& [code, name] : cases) {
        EXPECT_TRUE(input_.GetKey(name)) << name;
        EXPECT_TRUE(input_.GetKeyDown(name)) << name;
    }
    Key(SDL_SCANCODE_A, true, /*repeat=*/true);  // auto-repeat is no new press
    Key(SDL_SCANCODE_Z, false);
    Frame();
    // A is still held, but the press edge must not fire again.
    EXPECT_FALSE(input_.GetKeyDown("A"));
    EXPECT_TRUE(input_.GetKey("A"));
    EXPECT_TRUE(input_.GetKeyUp("Z"));
    EXPECT_FALSE(input_.GetKey("Z"));
}

TEST_F(SdlInputTest, EveryScancodeIsNamedCanonicallyOrIgnored) {
    // Input asserts on a key name it does not know, so a bad table entry fails a debug build.
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) Key(static_cast<SDL_Scancode>(code), true);
    Frame();
    EXPECT_TRUE(input_.GetKey("Return"));
    EXPECT_TRUE(input_.GetKey("KeypadPeriod"));
}

TEST_F(SdlInputTest, EscapeAndCloseQuitF11TogglesOnceAndFocusLossReleasesKeys) {
    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F12, true);
    Key(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_TRUE(backend_.TakeFullscreenToggle());
    // Taking a request also clears it, so a caller that asks every frame acts once per press.
    EXPECT_FALSE(backend_.TakeFullscreenToggle());
    EXPECT_TRUE(backend_.TakeScreenshotRequest());  // F12: one screenshot per press
    EXPECT_FALSE(backend_.TakeScreenshotRequest());
    EXPECT_FALSE(backend_.quitRequested());

    // No key-up for W is pushed: the backend itself has to release what is held, or W would stay
    // down after the window loses focus.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);  // W's release goes to the other window
    Frame();
    EXPECT_TRUE(input_.GetKeyUp("W"));
    EXPECT_FALSE(input_.GetKey("W"));

    for (Uint32 quit : {Uint32(SDL_KEYDOWN), Uint32(SDL_WINDOWEVENT), Uint32(SDL_QUIT)}) {
        // A new backend for each way to quit, so a flag set by an earlier round cannot make a
        // later one pass.
        SdlInput fresh;
        if (quit == SDL_KEYDOWN) Key(SDL_SCANCODE_ESCAPE, true);
        if (quit == SDL_WINDOWEVENT) Window(SDL_WINDOWEVENT_CLOSE);
        // The braces set the first member of the event union, its type, and a quit event needs
        // nothing more.
        if (quit == SDL_QUIT) Push(SDL_Event{SDL_QUIT});
        input_.BeginFrame();
        fresh.Poll(input_, 0.0);
        EXPECT_TRUE(fresh.quitRequested()) << quit;
    }
}

TEST_F(SdlInputTest, LeftButtonIsATouchInDrawablePixelsFromBottomLeft) {
    Motion(100, 50);
    Frame();
    // x = 100 * 2 = 200. SDL counts y from the top and Input from the bottom, so y = 720 - 50 * 2
    // = 620.
    ExpectPixels(input_.pointerPosition(), 200.0f, 620.0f);  // 2x, y flipped

    Button(SDL_BUTTON_LEFT, true, 100, 50);
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.GetTouch(0).fingerId, 0);
    ExpectPixels(input_.GetTouch(0).position, 200.0f, 620.0f);
    EXPECT_EQ(input_.GetTouch(0).phase, Input::TouchPhase::Began);
    EXPECT_FALSE(input_.pointerHeld());  // the UI would see the press twice

    Motion(110, 40, 10, -10);
    Frame();
    EXPECT_EQ(input_.GetTouch(0).phase, Input::TouchPhase::Moved);
    ExpectPixels(input_.GetTouch(0).position, 220.0f, 640.0f);
    // The step of 10 points becomes 20 pixels. SDL's -10 in y means upwards, which Input reports
    // as +20.
    EXPECT_FLOAT_EQ(input_.GetAxis("Mouse X"), 20.0f);  // pixels x scale 1
    EXPECT_FLOAT_EQ(input_.GetAxis("Mouse Y"), 20.0f);

    Button(SDL_BUTTON_LEFT, false, 110, 40);
    Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    // A lifted touch stays listed for one frame as Ended, so the game can see it finish, and is
    // gone in the next.
    EXPECT_EQ(input_.GetTouch(0).phase, Input::TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input_.touchCount(), 0);
}

TEST_F(SdlInputTest, WithoutMouseAsTouchTheLeftButtonIsThePointers) {
    backend_.mouseAsTouch = false;
    Button(SDL_BUTTON_LEFT, true, 10, 10);
    Frame();
    EXPECT_TRUE(input_.pointerHeld());
    EXPECT_TRUE(input_.pointerPressedThisFrame());
    // x = 10 * 2 = 20 and y = 720 - 10 * 2 = 700.
    ExpectPixels(input_.pointerPosition(), 20.0f, 700.0f);
    EXPECT_EQ(input_.touchCount(), 0);

    Window(SDL_WINDOWEVENT_FOCUS_LOST);  // the release would go to the other window
    Frame();
    EXPECT_FALSE(input_.pointerHeld());
    EXPECT_TRUE(input_.pointerReleasedThisFrame());
}

TEST_F(SdlInputTest, MouseEventsMadeFromTouchesMoveThePointerOnly) {
    // SDL marks mouse events that it makes from touches with this id. The finger also sends its
    // own events, so counting this button as a press would report one touch twice.
    Button(SDL_BUTTON_LEFT, true, 100, 50, SDL_TOUCH_MOUSEID);
    Motion(120, 50, 20, 0, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_FALSE(input_.pointerHeld());
    ExpectPixels(input_.pointerPosition(), 240.0f, 620.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Mouse X"), 40.0f);  // a swipe moves the camera
    EXPECT_EQ(input_.touchCount(), 0);
}

TEST_F(SdlInputTest, FingersGetSmallReusedIdsAndPixelPositions) {
    Finger(SDL_FINGERDOWN, 900001, 0.25f, 0.75f);
    Finger(SDL_FINGERDOWN, 900002, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);  // a finger never seen going down
    Frame();
    ASSERT_EQ(input_.touchCount(), 2);
    EXPECT_EQ(input_.GetTouch(0).fingerId, 0);
    // x = 0.25 * 1280 = 320 and y = (1 - 0.75) * 720 = 180.
    ExpectPixels(input_.GetTouch(0).position, 320.0f, 180.0f);
    EXPECT_EQ(input_.GetTouch(1).fingerId, 1);
    ExpectPixels(input_.GetTouch(1).position, 640.0f, 360.0f);

    Finger(SDL_FINGERMOTION, 900002, 0.5f, 0.25f);
    // The finger lifts at a new place without a motion event first, so the position must be taken
    // from the up event: 0.3 * 1280 = 384.
    Finger(SDL_FINGERUP, 900001, 0.3f, 0.75f);
    Frame();
    EXPECT_EQ(input_.GetTouch(0).phase, Input::TouchPhase::Ended);
    ExpectPixels(input_.GetTouch(0).position, 384.0f, 180.0f);
    EXPECT_EQ(input_.GetTouch(1).phase, Input::TouchPhase::Moved);
    ExpectPixels(input_.GetTouch(1).position, 640.0f, 540.0f);

    Finger(SDL_FINGERDOWN, 900003, 0.0f, 1.0f);  // the freed id 0 comes back
    Frame();
    ASSERT_EQ(input_.touchCount(), 2);
    // The index in the touch list is not the finger's id: the finger still down has moved to index
    // 0 and keeps id 1, and the new one follows at index 1 with id 0.
    EXPECT_EQ(input_.GetTouch(1).fingerId, 0);
    ExpectPixels(input_.GetTouch(1).position, 0.0f, 0.0f);
}

TEST_F(SdlInputTest, VirtualControllerSticksTriggersAndButtons) {
    // Six axes, fifteen buttons and no hats, enough for the indices used below. SDL maps a virtual
    // game controller one to one, so the controller constants serve as joystick indices.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    // The controller is announced by an event, so the backend opens it during this poll and not
    // when it is attached.
    Frame();
    EXPECT_EQ(backend_.controllerCount(), 1);

    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: pushed up
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    Frame();
    EXPECT_FLOAT_EQ(input_.GetAxis("Stick X"), 1.0f);
    // SDL's -32768 means up and Input's up is positive, so the sign is flipped, and the result
    // must be exactly 1.
    EXPECT_FLOAT_EQ(input_.GetAxis("Stick Y"), 1.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Trigger"), 1.0f);
    EXPECT_TRUE(input_.GetKeyDown("Pad A"));
    EXPECT_TRUE(input_.GetKey("Pad DpadUp"));

    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    Frame();
    // -16384 / 32768 = -0.5, while 32767 above gave exactly 1: the negative and positive halves
    // need different divisors.
    EXPECT_FLOAT_EQ(input_.GetAxis("Stick X"), -0.5f);
    EXPECT_TRUE(input_.GetKeyUp("Pad DpadUp"));

    // Unplugged while deflected and pressed: nothing stays stuck.
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    Frame();
    EXPECT_EQ(backend_.controllerCount(), 0);
    // No event brings the axes back to the centre or releases the button, so the backend has to
    // clear them when the device goes away.
    EXPECT_FLOAT_EQ(input_.GetAxis("Stick X"), 0.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Stick Y"), 0.0f);
    EXPECT_FLOAT_EQ(input_.GetAxis("Trigger"), 0.0f);
    EXPECT_FALSE(input_.GetKey("Pad A"));
}

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what) {
    SCOPED_TRACE(what);
    test::ExpectNear(expected, actual, 1e-6f);
}

// The rows fit x = sin(roll), y = -cos(roll) * cos(pitch), z = -cos(roll) * sin(pitch). For 45 and
// 45 that is h, -h * h = -0.5 and -0.5.
TEST(SdlInputTilt, AttitudeGivesThePhonesGravityVector) {
    const float h = std::sqrt(0.5f);
    const struct {
        float roll, pitch;
        Vec3 expected;
    } cases[] = {
        {0, 0, Input::kRestingAcceleration},
        {90, 0, {1, 0, 0}},  // right edge straight down
        {-30, 0, {-0.5f, -std::sqrt(0.75f), 0}},
        {0, 90, {0, 0, -1}},   // top tipped right away: lying flat, face up
        {0, 45, {0, -h, -h}},  // top edge tipped away
        {0, -45, {0, -h, h}},  // top edge tipped back towards the player
        {45, 45, {h, -0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        Vec3 a = SdlInput::TiltAcceleration(c.roll, c.pitch);
        ExpectVec(a, c.expected,
                  "roll " + std::to_string(c.roll) + " pitch " + std::to_string(c.pitch));
        // Tilting turns gravity but must not change its strength, whatever the two angles are.
        EXPECT_NEAR(a.Length(), 1.0f, 1e-6f);
    }
}

TEST_F(SdlInputTest, RightDragTiltsTheStandInWhichStaysUntilMiddleClickLevelsIt) {
    // The mouse tilt is tested where no sensor is present, since a real one would make the
    // expected vectors unpredictable.
    if (backend_.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    Frame();
    ExpectVec(input_.acceleration(), Input::kRestingAcceleration, "at start");

    Motion(200, 200, 40, 40);  // no button: only the pointer moves
    Frame();
    ExpectVec(input_.acceleration(), Input::kRestingAcceleration, "plain move");

    Button(SDL_BUTTON_RIGHT, true, 200, 200);
    // Roll is 40 * 0.25 = 10 degrees. Pitch is 80 * 0.25 = 20, positive because the drag goes up
    // while SDL's y step is negative.
    Motion(240, 120, 40, -80);  // 0.25 degrees per point: roll +10, dragged up: pitch +20
    Frame();
    EXPECT_FLOAT_EQ(backend_.tiltRollDegrees(), 10.0f);
    EXPECT_FLOAT_EQ(backend_.tiltPitchDegrees(), 20.0f);
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(10, 20), "dragged");
    EXPECT_FALSE(input_.pointerHeld());  // the right button is not the pointer's
    EXPECT_EQ(input_.touchCount(), 0);

    Button(SDL_BUTTON_RIGHT, false, 240, 120);
    Motion(300, 120, 60, 0);
    Frame();
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(10, 20), "released: held");

    Button(SDL_BUTTON_RIGHT, true, 300, 120);
    // 4000 points would be 1000 degrees. Each angle stops at 90, and the downward drag makes the
    // pitch negative.
    Motion(300, 120, 4000, 4000);
    Frame();
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(90, -90), "clamped");

    Button(SDL_BUTTON_MIDDLE, true, 300, 120);
    Frame();
    ExpectVec(input_.acceleration(), Input::kRestingAcceleration, "levelled");
}

TEST_F(SdlInputTest, TiltAxesTipTheStandInOnTopOfTheDragAndLetGo) {
    if (backend_.hasAccelerometer()) GTEST_SKIP() << "this machine has a real accelerometer";
    // An axis at full deflection tips by 15 degrees, so 1 gives a roll of 15 and -0.5 a pitch of
    // -7.5.
    input_.SetAxisOverride(SdlInput::kTiltRollAxis, 1.0f);
    input_.SetAxisOverride(SdlInput::kTiltPitchAxis, -0.5f);
    Frame();  // the axes take their values at the end of this frame
    Frame();
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(15, -7.5f), "full roll, half pull");

    Button(SDL_BUTTON_RIGHT, true, 200, 200);
    Motion(240, 200, 40, 0);  // +10 degrees of drawn roll
    Frame();
    // The two sources add up: 15 degrees from the axis and 40 * 0.25 = 10 from the drag make a
    // roll of 25.
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(25, -7.5f), "added to the drag");

    input_.ClearAxisOverride(SdlInput::kTiltRollAxis);
    input_.ClearAxisOverride(SdlInput::kTiltPitchAxis);
    Frame();
    Frame();
    // Two frames are needed again because of the one-frame lag. The axis share drops out and the
    // 10 degrees of drag remain, so the two must be stored apart.
    ExpectVec(input_.acceleration(), SdlInput::TiltAcceleration(10, 0), "let go: the drag stays");
}

}  // namespace
}  // namespace aloft
