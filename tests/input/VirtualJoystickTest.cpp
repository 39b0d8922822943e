/*
 * Plays touch sequences against a VirtualJoystick and checks the value it gives, the finger it
 * holds and where its stick is drawn. The geometry is worked out at start; after that, while
 * getInput is on, a free stick takes a finger inside its rectangle and follows it by ID until it
 * ends. in_V carries the deflection, while stickPos is the drawn position, which trails behind
 * after a release. With no finger, vertAxisMode decides the value.
 */
#include "input/VirtualJoystick.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A 200 x 200 joystick centred on screen pixel (200, 200): rRect (100, 100)-(300, 300), and
// 100 px of travel per unit of deflection.
std::string JoystickObject(const std::string& fields, const std::string& scale = "[1, 1, 1]",
                           Vec2 at = {-440, -160}) {
    // The fields are spliced in straight after the component type, so a non-empty string has to
    // begin with a comma.
    return R"({"name": "Joy", "scale": )" + scale +
           R"(, "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(at.x) + ", " + std::to_string(at.y) +
           R"(], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "VirtualJoystick")" +
           fields + R"(}], "children": [{"name": "Stick", "components": [
               {"type": "RectTransform", "sizeDelta": [60, 60]}, {"type": "Image"}]}]})";
}

struct JoystickScene : test::UiFixture {
    explicit JoystickScene(const std::string& fields = "") {
        LoadUi(JoystickObject(R"(, "getInput": true)" + fields));
    }
    VirtualJoystick& joy() { return Get<VirtualJoystick>("HUD/Joy"); }
    Vec2 stickAt() { return Get<RectTransform>("HUD/Joy/Stick").worldPosition(); }

    void Down(int id, Vec2 p) {
        Send([=](Input& in) { in.TouchDown(id, p); });
    }
    void Move(int id, Vec2 p) {
        Send([=](Input& in) { in.TouchMove(id, p); });
    }
    void Up(int id, Vec2 p) {
        Send([=](Input& in) { in.TouchUp(id, p); });
    }
    void Cancel(int id) {
        Send([=](Input& in) { in.TouchCancel(id); });
    }
    // Index 0 is a real place in the touch list, so a free stick is marked by -1. Checking all
    // three fields catches a release that resets just some of them.
    void ExpectFree() {
        EXPECT_FALSE(joy().hasTouch);
        EXPECT_EQ(joy().touchFingerID, -1);
        EXPECT_EQ(joy().touchIndex, -1);
    }
};

TEST(VirtualJoystick, StartTakesItsGeometryFromTheScreenRectangle) {
    struct Case {
        const char* name;
        float canvasScale;
        const char* nodeScale;
        Vec2 anchored;
        Vec2 rest;
        VirtualJoystick::ScreenRect rect;
        float gridSideL;
    };
    // gridSideL, the travel for a full deflection, is half the scaled height. On the dense screen
    // the offset (-220, -80) times 2 gives the same centre, and 200 units become 400 px, so
    // gridSideL is 200. The squashed node is 200 * 1.5 = 300 wide and 200 * 0.5 = 100 high, and
    // gridSideL is 50: half the height, not half the width.
    const Case cases[] = {
        {"plain", 1.0f, "[1, 1, 1]", {-440, -160}, {200, 200}, {100, 100, 200, 200}, 100},
        {"dense screen", 2.0f, "[1, 1, 1]", {-220, -80}, {200, 200}, {0, 0, 400, 400}, 200},
        {"squashed node", 1.0f, "[1.5, 0.5, 1]", {-440, -160}, {200, 200}, {50, 150, 300, 100}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiFixture f;
        f.LoadText(
            R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas", "scaleFactor": )" +
            std::to_string(c.canvasScale) + R"(}], "children": [)" +
            JoystickObject("", c.nodeScale, c.anchored) + "]}]}");
        f.Start();
        const VirtualJoystick& joy = f.Get<VirtualJoystick>("HUD/Joy");
        EXPECT_FLOAT_EQ(joy.stickRestPos.x, c.rest.x);
        EXPECT_FLOAT_EQ(joy.stickRestPos.y, c.rest.y);
        EXPECT_FLOAT_EQ(joy.rRect.x, c.rect.x);
        EXPECT_FLOAT_EQ(joy.rRect.y, c.rect.y);
        EXPECT_FLOAT_EQ(joy.rRect.width, c.rect.width);
        EXPECT_FLOAT_EQ(joy.rRect.height, c.rect.height);
        EXPECT_FLOAT_EQ(joy.gridSideL, c.gridSideL);
        // No field names the stick; the joystick has to find the Image on its child by itself.
        EXPECT_EQ(joy.stick.get(), f.Node("HUD/Joy/Stick").GetComponent<Image>());
        EXPECT_EQ(joy.touchFingerID, -1);
        EXPECT_EQ(joy.touchIndex, -1);
    }
}

TEST(VirtualJoystick, AxisModeDecidesTheValueWithNoFinger) {
    struct Case {
        const char* fields;
        float afterStart, idle, afterRelease;  // the finger was let go at +0.5
    };
    // bVertStay shows in the starting value, -1 instead of 0; from the first idle frame on the
    // mode decides. Center with bVertStay thus starts at -1 and is 0 one frame later, Top goes
    // from 0 to 1, and Stay keeps what was there, be it -1 or the released 0.5. The plain number 2
    // also leaves the value alone.
    const Case cases[] = {
        {R"(, "vertAxisMode": "Stay", "bVertStay": true)", -1.0f, -1.0f, 0.5f},
        {R"(, "vertAxisMode": "Top")", 0.0f, 1.0f, 1.0f},
        {R"(, "vertAxisMode": "Center")", 0.0f, 0.0f, 0.0f},
        {R"(, "vertAxisMode": "Center", "bVertStay": true)", -1.0f, 0.0f, 0.0f},
        {R"(, "vertAxisMode": 2)", 0.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        JoystickScene f(c.fields);
        EXPECT_FLOAT_EQ(f.joy().in_V, c.afterStart);
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.joy().in_V, c.idle);
        f.Down(1, {200, 250});
        EXPECT_FLOAT_EQ(f.joy().in_V, 0.5f);
        f.Up(1, {200, 250});
        EXPECT_FLOAT_EQ(f.joy().in_V, c.afterRelease);
        f.ExpectFree();
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.joy().in_V, c.afterRelease);
    }
}

TEST(VirtualJoystick, TheCapturedFingerDrivesOnlyTheVerticalValueWhereverItGoes) {
    JoystickScene f;
    f.Down(7, {200, 200});
    ASSERT_TRUE(f.joy().hasTouch);
    struct Case {
        Vec2 at;
        float inV;
    };
    // The rows run in order on one held finger. The value is (y - 200) / 100 clamped to -1..1: y =
    // 420 gives 2.2 and becomes 1, y = -80 gives -2.8 and becomes -1.
    const Case cases[] = {
        {{200, 250}, 0.5f},   // inside
        {{200, 420}, 1.0f},   // above the top edge: clamped
        {{900, 150}, -0.5f},  // far off to the side: still held, no sideways value
        {{30, -80}, -1.0f},   // below and left
        {{260, 200}, 0.0f},   // sideways inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        f.Move(7, c.at);
        EXPECT_TRUE(f.joy().hasTouch);
        EXPECT_EQ(f.joy().touchFingerID, 7);
        EXPECT_FLOAT_EQ(f.joy().in_V, c.inV);
        EXPECT_EQ(f.joy().in_H, 0.0f);
        EXPECT_EQ(f.joy().stickPos.x, 0.0f);
        EXPECT_FLOAT_EQ(f.stickAt().x, 200.0f);
        EXPECT_FLOAT_EQ(f.stickAt().y, 200.0f + 100.0f * c.inV);
    }
}

TEST(VirtualJoystick, AFreeStickIsTakenByAFingerThatSlidesIntoIt) {
    JoystickScene f;
    f.Down(3, {500, 250});
    f.ExpectFree();
    // The right edge is at x = 300: one pixel beyond it the stick stays free, ten pixels inside it
    // is taken, and the value is set with the same movement.
    f.Move(3, {301, 250});
    f.ExpectFree();
    f.Move(3, {290, 250});
    EXPECT_TRUE(f.joy().hasTouch);
    EXPECT_EQ(f.joy().touchFingerID, 3);
    EXPECT_FLOAT_EQ(f.joy().in_V, 0.5f);
}

TEST(VirtualJoystick, ASecondFingerWaitsUntilTheFirstLetsGo) {
    JoystickScene f;
    f.Down(5, {800, 600});  // outside, first in the touch list
    f.Down(1, {200, 250});
    EXPECT_EQ(f.joy().touchFingerID, 1);
    EXPECT_EQ(f.joy().touchIndex, 1);
    f.Down(2, {200, 150});  // inside, while finger 1 holds the stick
    f.Move(2, {210, 120});
    EXPECT_EQ(f.joy().touchFingerID, 1);
    EXPECT_FLOAT_EQ(f.joy().in_V, 0.5f);
    // The touch list goes from 5, 1, 2 to 1, 2. Following the finger by its ID keeps the value at
    // 0.5 while touchIndex drops from 1 to 0; following the old index would switch to finger 2.
    f.Up(5, {800, 600});  // the held finger moves up the list
    f.Frames(1);
    EXPECT_EQ(f.joy().touchIndex, 0);
    EXPECT_FLOAT_EQ(f.joy().in_V, 0.5f);
    // Finger 2, still inside, takes the stick in the frame finger 1 lifts.
    f.Up(1, {200, 250});
    // Finger 2 last stood at y = 120, so its value is (120 - 200) / 100 = -0.8 without any new
    // movement.
    EXPECT_EQ(f.joy().touchFingerID, 2);
    EXPECT_FLOAT_EQ(f.joy().in_V, -0.8f);
}

TEST(VirtualJoystick, TheShownStickGlidesBackHalfADeflectionPerFrame) {
    JoystickScene f;
    f.Down(1, {200, 200});
    f.Move(1, {200, 500});
    EXPECT_FLOAT_EQ(f.joy().stickPos.y, 1.0f);
    // The release frame already takes the first step, from 1 to 0.5, drawn at 200 + 100 * 0.5 =
    // 250; the next frame reaches 0.
    f.Up(1, {200, 500});
    EXPECT_FLOAT_EQ(f.joy().in_V, 0.0f);  // the value itself returns at once
    EXPECT_FLOAT_EQ(f.joy().stickPos.y, 0.5f);
    EXPECT_FLOAT_EQ(f.stickAt().y, 250.0f);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.joy().stickPos.y, 0.0f);
    EXPECT_FLOAT_EQ(f.stickAt().y, 200.0f);
}

TEST(VirtualJoystick, AFingerThatIsCancelledOrVanishesIsLetGo) {
    struct Case {
        const char* name;
        bool otherFinger;  // a second finger, outside, stays down
        bool vanish;       // lifted while getInput is off, so the joystick never sees it end
    };
    const Case cases[] = {
        {"cancelled", false, false},
        {"cancelled beside another finger", true, false},
        {"vanished, no touches left", false, true},
        {"vanished, another finger now first in the list", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoystickScene f;
        f.Down(1, {200, 280});
        if (c.otherFinger) f.Down(2, {200, 1000});
        EXPECT_FLOAT_EQ(f.joy().in_V, 0.8f);
        if (c.vanish) {
            // With input off the joystick still holds finger 1 after it has lifted. When input
            // returns, that ID is gone from the list, and in the last case finger 2 stands at the
            // index finger 1 had, so the index alone must not pass for the held finger.
            f.joy().getInput = false;
            f.Up(1, {200, 280});
            f.Frames(1);
            EXPECT_FLOAT_EQ(f.joy().in_V, 0.8f);  // switched off: nothing changes
            f.joy().getInput = true;
            f.Frames(1);
        } else {
            f.Cancel(1);
        }
        f.ExpectFree();
        EXPECT_FLOAT_EQ(f.joy().in_V, 0.0f);
        f.Move(2, {200, 990});  // the other finger, outside, never takes the stick
        f.ExpectFree();
    }
}

}  // namespace
}  // namespace aloft
