/*
 * Drives a SwipeArea with simulated pointer and touch input and checks what it publishes. The
 * results, swiping and swipeVector, are static, so they are read from the class and not from an
 * instance. A press inside the area opens a swipe, pointer movement then sets the vector, and a
 * release, a cancelled touch or the area's destruction ends it.
 */
#include "input/SwipeArea.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A 400 x 400 area in the middle of the screen; the pointer axes move 0.1 per pixel.
struct SwipeScene : test::UiFixture {
    SwipeScene() {
        LoadUi(R"({"name": "Area", "components": [
            {"type": "RectTransform", "sizeDelta": [400, 400]},
            {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "SwipeArea"}]})");
        PointerMove({640, 360});  // places the pointer, so the press below moves nothing
    }
    static void ExpectVector(Vec2 v) {
        EXPECT_FLOAT_EQ(SwipeArea::swipeVector.x, v.x);
        EXPECT_FLOAT_EQ(SwipeArea::swipeVector.y, v.y);
    }
};

TEST(SwipeArea, PublishesThePointerMovementOnlyWhilePressed) {
    SwipeScene f;
    f.PointerMove({660, 380});
    EXPECT_FALSE(SwipeArea::swiping);
    f.ExpectVector({0, 0});

    f.PointerDown({660, 380});
    EXPECT_TRUE(SwipeArea::swiping);
    f.ExpectVector({0, 0});
    // Ten pixels in x and twenty in y, at 0.1 per pixel, give (1, 2).
    f.PointerMove({670, 400});
    f.ExpectVector({1, 2});
    f.PointerMove({1000, 100});  // off the area: still pressed
    f.ExpectVector({33, -30});
    // The vector is one frame's movement, not a running total, so a frame without movement brings
    // it to zero.
    f.Frames(1);
    f.ExpectVector({0, 0});

    // The release comes with a movement of (-10, 10) pixels, yet nothing of it may be published.
    f.PointerUp({990, 110});
    EXPECT_FALSE(SwipeArea::swiping);
    f.ExpectVector({0, 0});
    f.PointerMove({900, 300});
    f.ExpectVector({0, 0});
}

TEST(SwipeArea, PressAndReleaseClearAnOldVector) {
    SwipeScene f;
    SwipeArea& area = f.Get<SwipeArea>("HUD/Area");
    for (void (SwipeArea::*hook)() : {&SwipeArea::onPress, &SwipeArea::onRelease}) {
        // A leftover value is planted before each hook, since a vector already at zero would hide
        // a hook that clears nothing.
        SwipeArea::swipeVector = {3, 4};
        (area.*hook)();
        f.ExpectVector({0, 0});
    }
}

TEST(SwipeArea, TouchesPressAndReleaseIt) {
    struct Case {
        const char* name;
        std::function<void(Input&)> letGo;
    };
    const Case cases[] = {
        {"lifted",
         [](Input& in) {
             in.TouchUp(4, {700, 300});
         }},
        {"cancelled", [](Input& in) { in.TouchCancel(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeScene f;
        // The area spans x from 440 to 840, so 300 lies to its left and 700 within it.
        f.Send([](Input& in) { in.TouchDown(4, {300, 300}); });  // outside the area
        EXPECT_FALSE(SwipeArea::swiping);
        f.Send([](Input& in) { in.TouchUp(4, {300, 300}); });
        f.Send([](Input& in) { in.TouchDown(4, {700, 300}); });
        EXPECT_TRUE(SwipeArea::swiping);
        f.Send(c.letGo);
        EXPECT_FALSE(SwipeArea::swiping);
    }
}

TEST(SwipeArea, AnAreaDestroyedWhilePressedStopsTheSwipe) {
    SwipeScene f;
    f.PointerDown({640, 360});
    ASSERT_TRUE(SwipeArea::swiping);
    f.scene().Destroy(f.Node("HUD/Area"));
    f.Frames(1);
    EXPECT_FALSE(SwipeArea::swiping);
    // The pointer was never released, so a swipe left running would publish (6, 4) here.
    f.PointerMove({700, 400});
    f.ExpectVector({0, 0});
}

}  // namespace
}  // namespace aloft
