/*
 * Publishes pointer movement through statics: a press opens the swipe, each frame refills the
 * vector from the mouse axes, and a release zeroes it.
 */
#include "input/SwipeArea.h"

#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"

namespace aloft {

ALOFT_SHARED_STATIC(SwipeAreaSwiping, SwipeArea::swiping, "SwipeArea::onPress/onRelease", Scene)
ALOFT_SHARED_STATIC(SwipeAreaSwipeVector, SwipeArea::swipeVector,
                    "SwipeArea::onPress/onRelease/onFrame", Scene)

void SwipeArea::onPress() {
    swiping = true;
    swipeVector = Vec2::Zero();
    pressed_ = true;
}

void SwipeArea::onRelease() {
    swiping = false;
    swipeVector = Vec2::Zero();
    pressed_ = false;
}

void SwipeArea::onFrame() {
    // The shared flag is tested, not pressed_, so during a swipe each running area writes the same
    // axis values.
    if (!swiping) return;
    const Input& input = scene().input();
    swipeVector = {input.GetAxis(axisKey_MouseX), input.GetAxis(axisKey_MouseY)};
}

void SwipeArea::onDestroy() {
    // Destroying an area that does not hold the press must not end a swipe on another one.
    if (pressed_) onRelease();
}

void SwipeArea::Reflect(Reflection<SwipeArea>& r) {
    ALOFT_STATE(r, pressed);
}

ALOFT_COMPONENT(SwipeArea)

}  // namespace aloft
