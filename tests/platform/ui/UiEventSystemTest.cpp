/*
 * Feeds pointer and touch events through whole frames and checks which node hears the press and
 * release and which control reacts. Each node under test carries a HookRecorder that counts what
 * reaches it, while button clicks and slider values show the control's own response. Positions are
 * in screen pixels with y growing upward, and an object anchored at (0, 0) is centred on (640,
 * 360). Together the tests cover choosing the target, keeping it until release, and tracking
 * several fingers apart.
 */
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include "platform/debug/HookRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// Builds the JSON of a node with a rect and a recorder. `extra` goes straight after the recorder's
// entry in the component array, so it must start with a comma, as in `, {"type": "Image"}`.
std::string Box(const std::string& name, Vec2 at, Vec2 size, const std::string& extra = "") {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + R"(], "sizeDelta": [)" +
           std::to_string(size.x) + ", " + std::to_string(size.y) +
           R"(]}, {"type": "HookRecorder"})" + extra + "]}";
}

TEST(UiEventSystem, ThePressGoesToTheTopmostGraphicThatTakesThePointer) {
    test::UiFixture f;
    // "Overlay" comes first in the scene but sorts above "HUD".
    f.LoadText(R"({"objects": [
        {"name": "Overlay", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [)" +
               Box("Top", {0, 0}, {20, 20}, R"(, {"type": "Image"})") + R"(]},
        {"name": "HUD", "components": [{"type": "Canvas"}], "children": [)" +
               Box("A", {0, 0}, {200, 200}, R"(, {"type": "Image"})") + ", " +
               Box("B", {0, 0}, {100, 100}, R"(, {"type": "Text"})") + ", " +
               Box("Ghost", {0, 0}, {300, 300}, R"(, {"type": "Image", "raycastTarget": false})") +
               ", " + Box("Off", {0, 0}, {300, 300}, R"(, {"type": "Image", "enabled": false})") +
               ", " + R"({"name": "Hidden", "active": false, "children": [)" +
               Box("Inside", {0, 0}, {300, 300}, R"(, {"type": "Image"})") + "]}]}]}");
    // LoadText doesn't start the scene as LoadUi does. LoadUi isn't used here because it would put
    // the HUD first.
    f.Start();
    struct Case {
        Vec2 at;
        const char* wanted;  // "" for none
    };
    // All boxes share one centre, so moving right leaves them one by one: Top ends at x 650, B at
    // 690 and A at 740. At 680 both A and B are hit, and B wins as the later sibling. At 780 only
    // the three 300-wide boxes remain, and none of them takes the pointer: one is no raycast
    // target, one is disabled and one has an inactive parent.
    const Case cases[] = {{{640, 360}, "Overlay/Top"},
                          {{680, 360}, "HUD/B"},
                          {{720, 360}, "HUD/A"},
                          {{780, 360}, ""}};
    const char* const all[] = {"Overlay/Top", "HUD/A",   "HUD/B",
                               "HUD/Ghost",   "HUD/Off", "HUD/Hidden/Inside"};
    for (const Case& c : cases) {
        // Counts start from zero for each case, so a press that lands on a second node shows up as
        // well as one that is missed.
        for (const char* path : all) f.Get<HookRecorder>(path).pressCount = 0;
        f.Click(c.at);
        for (const char* path : all)
            EXPECT_EQ(f.Get<HookRecorder>(path).pressCount, std::string(path) == c.wanted ? 1 : 0)
                << "press at " << c.at.x << " goes to '" << c.wanted << "', not " << path;
    }
}

// A button with an icon inside it, and a plain image that is no control.
const char* const kButtons = R"(
    {"name": "Btn", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}, {"type": "Image"},
                                   {"type": "Button"}, {"type": "HookRecorder"}],
     "children": [{"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [20, 20]}, {"type": "Image"},
                                                  {"type": "HookRecorder"}]}]},
    {"name": "Pad", "components": [{"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [100, 100]},
                                   {"type": "Image"}, {"type": "HookRecorder"}]})";

// The button spans x 590 to 690 and y 340 to 380, its icon x 630 to 650 and y 350 to 370, and the
// pad x 590 to 690 and y 110 to 210. The tests pick their points from these ranges.
struct ButtonScene : test::UiFixture {
    int clicks = 0;
    ButtonScene() {
        LoadUi(kButtons);
        // The listener keeps `this`, so the fixture must stay where it was built; the tests hold
        // it as a local.
        Get<Button>("HUD/Btn").onClick.AddListener([this] { ++clicks; });
    }
    HookRecorder& Rec(const std::string& path) { return Get<HookRecorder>(path); }
};

TEST(UiEventSystem, PressAndReleaseReachTheControlsNodeEvenAfterThePointerMovesOff) {
    ButtonScene f;
    f.PointerDown({640, 360});  // on the icon: the press belongs to the button
    EXPECT_EQ(f.Rec("HUD/Btn").pressCount, 1);
    EXPECT_EQ(f.Rec("HUD/Btn/Icon").pressCount, 0);
    f.PointerMove({640, 160});
    f.PointerUp({640, 160});  // over the pad now
    EXPECT_EQ(f.Rec("HUD/Btn").releaseCount, 1);
    EXPECT_EQ(f.Rec("HUD/Pad").releaseCount, 0);
    EXPECT_EQ(f.clicks, 0);  // released elsewhere: no click

    f.Click({650, 170});  // an image without a control gets its own press and release
    EXPECT_EQ(f.Rec("HUD/Pad").pressCount, 1);
    EXPECT_EQ(f.Rec("HUD/Pad").releaseCount, 1);
    f.Click({100, 600});  // nothing there
    // One press each from the steps above, so the click on empty space added none.
    EXPECT_EQ(f.Rec("HUD/Btn").pressCount + f.Rec("HUD/Pad").pressCount, 2);
}

TEST(UiEventSystem, AButtonClicksOnReleaseOverItselfWhenInteractable) {
    ButtonScene f;
    // Inside the button but left of the icon, so the button's own image is hit.
    f.Click({600, 350});
    EXPECT_EQ(f.clicks, 1);
    f.PointerDown({600, 350});
    f.PointerMove({900, 350});
    f.PointerMove({610, 350});  // back over it before letting go
    f.PointerUp({610, 350});
    EXPECT_EQ(f.clicks, 2);
    f.Get<Button>("HUD/Btn").interactable = false;
    f.Click({600, 350});
    EXPECT_EQ(f.clicks, 2);
    // Two presses that led to clicks and one made while the button was not interactable.
    EXPECT_EQ(f.Rec("HUD/Btn").pressCount, 3);  // the hooks still hear it
}

TEST(UiEventSystem, TouchesActLikeThePointer) {
    ButtonScene f;
    // The id ties a finger's later events to its press; each Send runs one frame, so down, move
    // and up arrive in separate frames.
    f.Send([](Input& in) { in.TouchDown(3, {600, 350}); });
    EXPECT_EQ(f.Rec("HUD/Btn").pressCount, 1);
    f.Send([](Input& in) { in.TouchMove(3, {605, 352}); });
    f.Send([](Input& in) { in.TouchUp(3, {605, 352}); });
    EXPECT_EQ(f.Rec("HUD/Btn").releaseCount, 1);
    EXPECT_EQ(f.clicks, 1);

    // Both events are delivered before the frame handles them, so the press must not be lost just
    // because the finger is already up.
    f.Send([](Input& in) {  // down and up within one frame: a tap
        in.TouchDown(4, {600, 350});
        in.TouchUp(4, {600, 350});
    });
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(f.Rec("HUD/Btn").releaseCount, 2);

    f.Send([](Input& in) { in.TouchDown(5, {600, 350}); });
    f.Send([](Input& in) { in.TouchCancel(5); });  // let go, but no click
    EXPECT_EQ(f.Rec("HUD/Btn").releaseCount, 3);
    EXPECT_EQ(f.clicks, 2);
}

TEST(UiEventSystem, TwoFingersDragTwoSlidersAtOnce) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "L", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [20, 200]},
                 {"type": "Image"}, {"type": "Slider", "direction": "BottomToTop"}]},
                {"name": "R", "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [20, 200]},
                 {"type": "Image"}, {"type": "Slider", "direction": "BottomToTop"}]})");
    // Each slider is 200 high around y 360, so it runs from 260 to 460: y 300 gives (300 - 260) /
    // 200 = 0.2 and y 420 gives 0.8.
    f.Send([](Input& in) {
        in.TouchDown(0, {340, 300});  // L at 0.2
        in.TouchDown(1, {940, 420});  // R at 0.8
    });
    EXPECT_NEAR(f.Get<Slider>("HUD/L").value(), 0.2f, 1e-5f);
    EXPECT_NEAR(f.Get<Slider>("HUD/R").value(), 0.8f, 1e-5f);
    f.Send([](Input& in) {
        // The fingers move in the opposite order to their presses, so the sliders must be matched
        // by touch id and not by order of arrival. y 450 gives 190 / 200 = 0.95.
        in.TouchMove(1, {940, 300});
        in.TouchMove(0, {340, 450});
    });
    EXPECT_NEAR(f.Get<Slider>("HUD/L").value(), 0.95f, 1e-5f);
    EXPECT_NEAR(f.Get<Slider>("HUD/R").value(), 0.2f, 1e-5f);
    f.Send([](Input& in) { in.TouchUp(0, {340, 450}); });
    f.Send([](Input& in) { in.TouchMove(1, {940, 360}); });  // the other finger keeps its slider
    EXPECT_NEAR(f.Get<Slider>("HUD/R").value(), 0.5f, 1e-5f);
    // The lifted finger's slider keeps its last value while the other one moves.
    EXPECT_NEAR(f.Get<Slider>("HUD/L").value(), 0.95f, 1e-5f);
}

}  // namespace
}  // namespace aloft
