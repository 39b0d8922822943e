/*
 * Turns the height of one finger over a screen rectangle into in_V and draws the stick to match.
 * onStart measures the rectangle and finds the image. After that each GetInput first settles which
 * finger is held, then works out the deflection, then moves the image. The finger id carries the
 * capture from one frame to the next, while the touch index is looked up afresh each time.
 */
#include "input/VirtualJoystick.h"

#include <algorithm>

#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

ALOFT_ENUM_NAMES(aloft::VirtualJoystick::AxisMode,
                 {"Center", aloft::VirtualJoystick::AxisMode::Center},
                 {"Top", aloft::VirtualJoystick::AxisMode::Top},
                 {"Stay", aloft::VirtualJoystick::AxisMode::Stay});

namespace aloft {

bool VirtualJoystick::ScreenRect::Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

void VirtualJoystick::onStart() {
    if (RectTransform* rect = node().GetComponent<RectTransform>()) {
        stickRestPos = rect->worldPosition();
        const Vec2 size = Vec2::Scale(rect->rectSize(), rect->worldScale());
        // The rest position is taken as the centre: at (100, 200) with a size of 80 by 160 the
        // corner is (60, 120) and gridSideL is 80.
        const Vec2 corner = stickRestPos - size / 2.0f;
        rRect = {corner.x, corner.y, size.x, size.y};
        gridSideL = size.y * 0.5f;
    }
    SceneNode* stickNode = node().FindChild("Stick");
    stick = stickNode ? stickNode->GetComponent<Image>() : nullptr;
    // This start value lasts only with Stay; with Center or Top the first GetInput without a
    // finger overwrites it.
    if (bVertStay) in_V = -1.0f;
    touchFingerID = -1;
    touchIndex = -1;
}

void VirtualJoystick::onFrame() {
    if (getInput) GetInput();
}

void VirtualJoystick::Release() {
    touchFingerID = -1;
    touchIndex = -1;
    hasTouch = false;
}

void VirtualJoystick::GetInput() {
    const Input& input = scene().input();
    bool capturedSeen = false;
    for (int k = 0; k < input.touchCount(); ++k) {
        const Input::Touch& touch = input.GetTouch(k);
        // The phase is not checked, so a finger that slides into the rectangle is captured too.
        // Once captured it may leave the rectangle and still steer, since only its id is compared
        // from then on.
        if (!hasTouch && rRect.Contains(touch.position)) {
            hasTouch = true;
            touchFingerID = touch.fingerId;
        }
        // Matched by id because a finger's place in the list can shift when another one lifts.
        if (!hasTouch || touch.fingerId != touchFingerID) continue;
        touchIndex = k;
        capturedSeen = true;
        // Release also resets touchIndex, so the lifting frame already takes the branch without a
        // finger below. A touch captured and ended in the same frame never moves in_V to its
        // position.
        if (touch.phase == Input::TouchPhase::Ended || touch.phase == Input::TouchPhase::Canceled)
            Release();
    }
    // Has to come before touchIndex is used, as the index would still be last frame's.
    if (hasTouch && !capturedSeen) Release();

    in_H = 0.0f;
    if (touchIndex < 0) {
        if (vertAxisMode == AxisMode::Center) in_V = 0.0f;
        if (vertAxisMode == AxisMode::Top) in_V = 1.0f;
    } else {
        // Measured from the centre, not from where the finger landed: with gridSideL 80, a finger
        // 40 pixels above gives 0.5 and one 120 above is clamped to 1.
        const Vec2 d = input.GetTouch(touchIndex).position - stickRestPos;
        // A rectangle of no height has no travel: nothing to divide by.
        in_V = gridSideL > 0.0f ? std::clamp(d.y / gridSideL, -1.0f, 1.0f) : 0.0f;
    }
    stickPosTrgt = {in_H, in_V};
    // Only the drawn stick glides back, from 1 to 0 in two frames; in_V has already taken its
    // resting value. A held stick follows the finger at once.
    stickPos = touchIndex < 0 ? Vec2::MoveTowards(stickPos, stickPosTrgt, kStickReturnPerFrame)
                              : stickPosTrgt;
    PlaceStick();
}

void VirtualJoystick::PlaceStick() {
    Image* image = stick.get();
    if (!image) return;
    // Undoes the scaling in GetInput: deflection 0.5 with gridSideL 80 and a centre at height 200
    // draws the stick at 240.
    const Vec2 at = stickPos * gridSideL + stickRestPos;
    if (RectTransform* rect = image->rectTransform())
        rect->SetWorldPosition(at);
    else
        image->node().SetPosition({at.x, at.y, 0.0f});
}

void VirtualJoystick::ScreenRect::Reflect(Reflection<ScreenRect>& r) {
    ALOFT_FIELD(r, x);
    ALOFT_FIELD(r, y);
    ALOFT_FIELD(r, width);
    ALOFT_FIELD(r, height);
}

void VirtualJoystick::Reflect(Reflection<VirtualJoystick>& r) {
    ALOFT_FIELD(r, vertAxisMode);
    ALOFT_COMPUTED(r, stick);
    ALOFT_COMPUTED(r, rRect);
    ALOFT_FIELD(r, stickPosTrgt);
    ALOFT_FIELD(r, stickPos);
    ALOFT_COMPUTED(r, stickRestPos);
    ALOFT_COMPUTED(r, gridSideL);
    ALOFT_FIELD(r, in_V);
    ALOFT_FIELD(r, in_H);
    ALOFT_FIELD(r, getInput);
    ALOFT_FIELD(r, bVertStay);
    ALOFT_COMPUTED(r, hasTouch);
    ALOFT_COMPUTED(r, touchFingerID);
    ALOFT_COMPUTED(r, touchIndex);
}

ALOFT_COMPONENT(VirtualJoystick)

}  // namespace aloft
