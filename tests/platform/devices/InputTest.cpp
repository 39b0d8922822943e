/*
 * Feeds Input hand-made events, one engine frame at a time, and checks what game code then reads:
 * keys, axes, pointer, touches and acceleration. Events go in between BeginFrame and EndEvents, an
 * order the Frame helper keeps, and the reads mostly follow. Edges such as a press belong to the
 * frame that saw them, while held state and ramps carry over, so many cases run several frames on
 * one object. Cases for bound axes install their bindings through InputWith before the first
 * frame.
 */
#include "platform/devices/Input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/core/Log.h"

namespace aloft {
namespace {

// Frame length in seconds when a case gives none. It matters to ramping keys; with a keyRate of 0
// an axis takes the key's value at once.
constexpr float kDt = 0.1f;

// Two keys to a side and a stick, so a case can hold one or both keys of a side. Dead zone,
// inversion, rate and snap stay at their defaults unless the case sets them.
InputBindings::Axis HorizontalAxis() {
    InputBindings::Axis axis;
    axis.name = "Horizontal";
    axis.positive = {"D", "Right"};
    axis.negative = {"A", "Left"};
    axis.controllerAxis = "leftx";
    return axis;
}

Input InputWith(InputBindings::Axis axis) {
    InputBindings bindings;
    bindings.AddAxis(std::move(axis));
    Input input;
    input.SetBindings(std::move(bindings));
    return input;
}

// One engine frame with the events given by `events`.
template <typename Events>
void Frame(Input& input, Events events, float dt = kDt) {
    // Events belong between these two calls: axes take their new values in EndEvents, which needs
    // the frame's length to move the ramps.
    input.BeginFrame();
    events();
    input.EndEvents(dt);
}
// A frame without events is not a frame without effect: held keys stay held, ramps move on and the
// last frame's edges go.
void Frame(Input& input, float dt = kDt) {
    Frame(
        input, [] {}, dt);
}

// Key names match in any case, both in the event and in the read: "space" goes in, "Space" and
// "SPACE" come out. Down and up are true for one frame, held for as long as the key is.
TEST(InputKeys, HeldDownAndUpAcrossFrames) {
    Input input;
    Frame(input, [&] { input.KeyDown("space"); });
    EXPECT_TRUE(input.GetKey("Space"));
    EXPECT_TRUE(input.GetKeyDown("SPACE"));
    EXPECT_FALSE(input.GetKeyUp("Space"));

    Frame(input, [&] { input.KeyDown("Space"); });  // key repeat: no second press
    EXPECT_TRUE(input.GetKey("Space"));
    EXPECT_FALSE(input.GetKeyDown("Space"));

    Frame(input, [&] { input.KeyUp("Space"); });
    EXPECT_FALSE(input.GetKey("Space"));
    EXPECT_TRUE(input.GetKeyUp("Space"));

    Frame(input, [&] { input.KeyUp("Space"); });  // not held: nothing to release
    EXPECT_FALSE(input.GetKeyUp("Space"));
}

// Edges come from the events themselves. Comparing the held state at the two ends of the frame
// would find R up both times and lose the tap.
TEST(InputKeys, PressAndReleaseInOneFrameShowsBothEdges) {
    Input input;
    Frame(input, [&] {
        input.KeyDown("R");
        input.KeyUp("R");
    });
    EXPECT_TRUE(input.GetKeyDown("R"));
    EXPECT_TRUE(input.GetKeyUp("R"));
    EXPECT_FALSE(input.GetKey("R"));
}

// Two presses 12 ms apart land in one frame of a 60 Hz display: both count.
TEST(InputKeys, EveryPressInAFrameCounts) {
    Input input;
    Frame(input, [&] {
        input.KeyDown("Space");
        input.KeyUp("Space");
        input.KeyDown("Space");
        input.KeyUp("Space");
        input.KeyDown("Space");  // still held at the frame's end
    });
    // Counts the changes from up to down: down, up, down, up, down makes 3, and the last one
    // leaves the key held.
    EXPECT_EQ(input.GetKeyPresses("Space"), 3);
    EXPECT_TRUE(input.GetKeyDown("Space"));
    EXPECT_TRUE(input.GetKey("Space"));
    Frame(input, [&] { input.KeyDown("Space"); });  // key repeat
    EXPECT_EQ(input.GetKeyPresses("Space"), 0);
    EXPECT_EQ(input.GetKeyPresses("Tab"), 0);
}

// The controller's "start" is read as the key "Pad Start", with the same edges as a keyboard key.
TEST(InputKeys, ControllerButtonsActAsPadKeys) {
    Input input;
    Frame(input, [&] { input.ControllerButtonDown("start"); });
    EXPECT_TRUE(input.GetKeyDown("Pad Start"));
    Frame(input, [&] { input.ControllerButtonUp("start"); });
    EXPECT_TRUE(input.GetKeyUp("pad start"));
}

// Two different getters ask for the same misspelt name and share one warning, so a read repeated
// every frame cannot flood the log.
TEST(InputKeys, UnknownKeyReadsFalseAndWarnsOnce) {
    Input input;
    Log::Capture log;
    EXPECT_FALSE(input.GetKey("Spcae"));
    EXPECT_FALSE(input.GetKeyDown("Spcae"));
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.Contains("Spcae"));
}

// A known name in any case comes back in its one spelling, and an alias such as Enter as the key
// it stands for. An unknown name, the empty one included, gives an empty string.
TEST(InputKeys, CanonicalKeyNames) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (Case c : {Case{"a", "A"}, Case{"7", "7"}, Case{"pageup", "PageUp"},
                   Case{"LEFTSHIFT", "LeftShift"}, Case{"f12", "F12"}, Case{"keypad0", "Keypad0"},
                   Case{"pad a", "Pad A"}, Case{"Enter", "Return"}, Case{"Spcae", ""},
                   Case{"F13", ""}, Case{"", ""}, Case{"AB", ""}})
        EXPECT_EQ(Input::CanonicalKeyName(c.in), c.out) << c.in;
}

// Each side counts once however many of its keys are held, so D with Right is 1 and not 2.
// Opposite sides cancel even across pairs: Right with A gives 0.
TEST(InputAxes, KeysGivePlusMinusOneAndCancelOut) {
    struct Case {
        std::initializer_list<const char*> held;
        float expected;
    };
    for (Case c : {Case{{}, 0.0f}, Case{{"D"}, 1.0f}, Case{{"Left"}, -1.0f}, Case{{"A", "D"}, 0.0f},
                   Case{{"Right", "A"}, 0.0f}, Case{{"D", "Right"}, 1.0f}}) {
        // A new Input for each case, or keys held in one would still be down in the next.
        Input input = InputWith(HorizontalAxis());
        Frame(input, [&] {
            for (const char* key : c.held) input.KeyDown(key);
        });
        EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), c.expected) << c.held.size() << " keys";
    }
}

// Between the two calls an axis still reads the previous frame's value, here 0, although the key
// event has already arrived.
TEST(InputAxes, AxesFollowEventsOnlyAtEndEvents) {
    Input input = InputWith(HorizontalAxis());
    input.BeginFrame();
    input.KeyDown("D");
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
    input.EndEvents(kDt);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
}

// keyRate limits how far the axis moves per second towards the keys' target. From 0.4 the 0.5 s
// frame could add 1.0 but stops at 1; releasing D takes off 0.2 towards 0, and holding A another
// 0.2 towards -1.
TEST(InputAxes, KeyRateRampsTowardsTargetAndBack) {
    InputBindings::Axis axis = HorizontalAxis();
    axis.keyRate = 2.0f;  // 0.2 per 0.1 s frame
    Input input = InputWith(axis);
    Frame(input, [&] { input.KeyDown("D"); });
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.2f, 1e-6f);
    Frame(input);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.4f, 1e-6f);
    Frame(input, 0.5f);  // a long frame reaches the target and stops there
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    Frame(input, [&] { input.KeyUp("D"); });
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.8f, 1e-6f);
    Frame(input, [&] { input.KeyDown("A"); });  // no snap: reverses through the current value
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.6f, 1e-6f);
}

TEST(InputAxes, SnapReversesFromZero) {
    InputBindings::Axis axis = HorizontalAxis();
    axis.keyRate = 2.0f;
    axis.snap = true;
    Input input = InputWith(axis);
    Frame(input, [&] { input.KeyDown("D"); });
    Frame(input);
    Frame(input, [&] {
        input.KeyUp("D");
        input.KeyDown("A");
    });
    // Two frames of D brought the axis to 0.4. Snap drops that to 0 before the step of 0.2 towards
    // -1; without it the result would be 0.2.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.2f, 1e-6f);
}

// Keys and stick are not added: the one further from 0 gives the axis. Travel past the dead zone
// is stretched to start at 0 and still reach 1, and a raw value beyond the end, such as 3.0, is
// held at 1.
TEST(InputAxes, ControllerDeadZoneInvertAndLargerMagnitude) {
    struct Case {
        float stick;
        bool invert;
        const char* key;  // held key or nullptr
        float keyRate;
        float expected;
    };
    // Dead zone 0.1: 0.55 -> (0.55 - 0.1) / 0.9 = 0.5.
    for (Case c : {Case{0.05f, false, nullptr, 0, 0.0f}, Case{-0.05f, false, nullptr, 0, 0.0f},
                   Case{0.55f, false, nullptr, 0, 0.5f}, Case{-1.0f, false, nullptr, 0, -1.0f},
                   Case{0.55f, true, nullptr, 0, -0.5f}, Case{3.0f, false, nullptr, 0, 1.0f},
                   Case{-0.55f, false, "D", 0, 1.0f},      // full key beats half stick
                   Case{-0.55f, false, "D", 2.0f, -0.5f},  // ramping key (0.2) loses to the stick
                   Case{-1.0f, false, "D", 0, 1.0f}}) {    // equal magnitudes: the keys win
        InputBindings::Axis axis = HorizontalAxis();
        axis.deadZone = 0.1f;
        axis.invert = c.invert;
        axis.keyRate = c.keyRate;
        Input input = InputWith(axis);
        Frame(input, [&] {
            input.SetControllerAxis("leftx", c.stick);
            if (c.key) input.KeyDown(c.key);
        });
        EXPECT_NEAR(input.GetAxis("Horizontal"), c.expected, 1e-6f)
            << "stick " << c.stick << " invert " << c.invert << " key " << (c.key ? c.key : "-");
    }
}

// A trigger has no negative half, so -0.5 is held at 0.
TEST(InputAxes, TriggerAxisClampsToZeroOne) {
    InputBindings::Axis axis;
    axis.name = "Throttle";
    axis.controllerAxis = "righttrigger";
    Input input = InputWith(axis);
    Frame(input, [&] { input.SetControllerAxis("righttrigger", -0.5f); });
    EXPECT_FLOAT_EQ(input.GetAxis("Throttle"), 0.0f);
}

// An override replaces the bound value even when that is larger: -0.3 wins over the 1 from D. It
// is held to the axis range, so 4 reads as 1.
TEST(InputAxes, OverrideWinsAndClearRestores) {
    Input input = InputWith(HorizontalAxis());
    Frame(input, [&] { input.KeyDown("D"); });
    Frame(input, [&] { input.SetAxisOverride("Horizontal", -0.3f); });
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.3f);
    Frame(input, [&] { input.SetAxisOverride("Horizontal", 4.0f); });
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    Frame(input, [&] { input.ClearAxisOverride("Horizontal"); });
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);  // D is still held
}

TEST(InputAxes, OverrideMakesAnUnboundAxisExist) {
    Input input;
    EXPECT_FALSE(input.HasAxis("Channel_5"));
    Frame(input, [&] { input.SetAxisOverride("Channel_5", 0.25f); });
    EXPECT_TRUE(input.HasAxis("Channel_5"));
    EXPECT_FLOAT_EQ(input.GetAxis("Channel_5"), 0.25f);
    Frame(input, [&] { input.ClearAxisOverride("Channel_5"); });
    EXPECT_FALSE(input.HasAxis("Channel_5"));
    // The name is unknown again, so the read below logs a warning, which the capture takes.
    Log::Capture log;
    EXPECT_FLOAT_EQ(input.GetAxis("Channel_5"), 0.0f) << "gone with its override";
}

// A copy made mid-ramp (the windowed driver builds its Input by value) carries on by itself.
TEST(InputAxes, ACopyKeepsItsRampAndItsOwnValues) {
    InputBindings::Axis axis = HorizontalAxis();
    axis.keyRate = 2.0f;
    Input input = InputWith(axis);
    Frame(input, [&] { input.KeyDown("D"); });
    // Taken at 0.2 with D held. From here the copy climbs to 0.4 while the released original falls
    // to 0; shared state would let one disturb the other.
    Input copy = input;
    Frame(copy);
    Frame(input, [&] { input.KeyUp("D"); });
    EXPECT_NEAR(copy.GetAxis("Horizontal"), 0.4f, 1e-6f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.0f, 1e-6f);
    // Assignment must replace the held key as well as the ramp: with D still down in the copy, the
    // next frame would climb away from 0.
    copy = input;
    Frame(copy);
    EXPECT_NEAR(copy.GetAxis("Horizontal"), 0.0f, 1e-6f);
}

TEST(InputAxes, UnknownAxisReadsZeroAndWarnsOncePerName) {
    Input input;
    Frame(input);
    Log::Capture log;
    EXPECT_FLOAT_EQ(input.GetAxis("Horizantal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizantal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Other"), 0.0f);
    // Three reads of two names: one warning for each name.
    EXPECT_EQ(log.count(), 2);
    EXPECT_TRUE(log.Contains("Horizantal"));
}

// An axis is known from the moment it is bound, before EndEvents has worked out a value, so code
// that reads it early gets 0 and no log line.
TEST(InputAxes, BoundAxisReadsZeroBeforeFirstFrameWithoutWarning) {
    Input input = InputWith(HorizontalAxis());
    Log::Capture log;
    EXPECT_TRUE(input.HasAxis("Horizontal"));
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(log.count(), 0);
}

// The mouse axes need no binding. The first move has no earlier position to measure from; counting
// it from the origin would read as a jump of 100 px.
TEST(InputPointer, MouseAxesAreScaledMovementThisFrame) {
    Input input;
    Frame(input, [&] { input.PointerMove({100, 100}); });  // first move only places the pointer
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.0f);
    // Across, 4 + 16 = 20 px; down, -2 - 3 = -5 px, which at 0.1 gives -0.5.
    Frame(input, [&] {
        input.PointerMove({104, 98});
        input.PointerMove({120, 95});  // movements within a frame add up
    });
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f);  // 20 px x 0.1, not clamped
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.5f);
    EXPECT_EQ(input.pointerPosition(), Vec2(120, 95));
    Frame(input);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.0f);

    InputBindings bindings;
    bindings.SetPointerScale(0.5f);
    // New bindings must not forget the pointer's place: 124 - 120 = 4 px at 0.5 gives 2. Were the
    // place lost, this move would only set it and read 0.
    input.SetBindings(bindings);
    Frame(input, [&] { input.PointerMove({124, 95}); });
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f);
}

// A second "down" while the button is held is no new press, as with key repeat.
TEST(InputPointer, ButtonEdges) {
    Input input;
    Frame(input, [&] { input.PointerButton(true); });
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(input.pointerPressedThisFrame());
    Frame(input, [&] { input.PointerButton(true); });
    EXPECT_FALSE(input.pointerPressedThisFrame());
    Frame(input, [&] { input.PointerButton(false); });
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_TRUE(input.pointerReleasedThisFrame());
    Frame(input);
    EXPECT_FALSE(input.pointerReleasedThisFrame());
}

TEST(InputTouches, PhasesThroughALifetime) {
    using P = Input::TouchPhase;
    Input input;
    Frame(input, [&] { input.TouchDown(3, {10, 10}); });
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    EXPECT_EQ(input.GetTouch(0).phase, P::Began);

    Frame(input);
    EXPECT_EQ(input.GetTouch(0).phase, P::Stationary);

    Frame(input, [&] { input.TouchMove(3, {15, 12}); });
    EXPECT_EQ(input.GetTouch(0).phase, P::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(5, 2));

    Frame(input, [&] { input.TouchMove(3, {15, 12}); });  // same place: not a move
    EXPECT_EQ(input.GetTouch(0).phase, P::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));

    // The lift brings its own position, which becomes the touch's last one. The ended touch stays
    // listed for this frame so that game code can see it, and is gone in the next.
    Frame(input, [&] { input.TouchUp(3, {20, 20}); });
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, P::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(20, 20));

    Frame(input);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTouches, OrderDuplicatesUnknownFingersAndCancel) {
    using P = Input::TouchPhase;
    Input input;
    Frame(input, [&] {
        input.TouchDown(5, {1, 1});
        input.TouchMove(5, {2, 2});  // down and move in one frame stays Began
        input.TouchDown(2, {9, 9});
        input.TouchMove(7, {0, 0});  // unknown fingers are ignored
        input.TouchUp(8, {0, 0});
    });
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 5);  // order of going down, not of id
    EXPECT_EQ(input.GetTouch(0).phase, P::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(2, 2));
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);

    Frame(input, [&] {
        // Finger 5 was last at (2, 2), so a second "down" at (4, 2) counts as movement of the same
        // touch.
        input.TouchDown(5, {4, 2});  // already down: a move
        input.TouchCancel(2);
    });
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, P::Moved);
    EXPECT_EQ(input.GetTouch(1).phase, P::Canceled);

    Frame(input, [&] {
        input.TouchUp(5, {4, 2});
        // The ended touch is still listed, so the new one gets an entry of its own: for this frame
        // two entries share finger id 5, and the id alone does not tell them apart.
        input.TouchDown(5, {50, 50});  // lifted and put down again in one frame
    });
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, P::Ended);
    EXPECT_EQ(input.GetTouch(1).phase, P::Began);
    EXPECT_EQ(input.GetTouch(1).position, Vec2(50, 50));

    Frame(input);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, P::Stationary);
}

// Before a reading arrives the pull is one g down the screen, not zero, so code that needs a
// direction has one. A value that is set comes back unchanged.
TEST(InputAccelerometer, RestsUprightUntilSet) {
    Input input;
    EXPECT_EQ(input.acceleration(), Vec3(0, -1, 0));
    Frame(input, [&] { input.SetAcceleration({0.1f, 0.0f, -0.99f}); });
    EXPECT_EQ(input.acceleration(), Vec3(0.1f, 0.0f, -0.99f));
}

}  // namespace
}  // namespace aloft
