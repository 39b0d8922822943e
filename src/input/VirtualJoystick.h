#pragma once

#include <cstdint>

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Image;

// An on-screen stick that follows one finger and publishes its deflection: in_V (vertical,
// -1..+1) and in_H (always 0: the stick moves only vertically).
//
// What the scene needs: this component on a UI rectangle (RectTransform, pivot at its centre)
// below a root Canvas, so world positions are screen pixels, and a child named "Stick" with a
// RectTransform and an Image. The joystick reads the touches itself; it needs no UiControl or
// raycast target. Its geometry is taken once at start and does not follow later layout.
//
// A captured finger is let go when its touch ends or is cancelled, and also when its finger
// id is missing from this frame's touch list (a touch that vanished without either phase, or
// one that ended while getInput was off), so a stale touch index is never read.
class VirtualJoystick : public Component {
public:
    // What in_V does while no finger holds the stick.
    enum class AxisMode : int32_t {
        Center = 0,  // 0
        Top = 1,     // +1
        Stay = 2,    // keeps the last value
    };

    // Screen pixels, lower-left corner and size.
    struct ScreenRect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;

        // Edges included, like RectTransform::Contains.
        bool Contains(Vec2 p) const;
        static void Reflect(Reflection<ScreenRect>& r);
    };

    static constexpr float kStickReturnPerFrame = 0.5f;  // deflection units, not scaled by time

    AxisMode vertAxisMode = AxisMode::Center;
    Handle<Image> stick;            // the Image on the child "Stick"; found at start
    ScreenRect rRect;               // where a new finger is captured; computed at start
    Vec2 stickPosTrgt{0.0f, 0.0f};  // target deflection, each axis -1..+1
    Vec2 stickPos{0.0f, 0.0f};      // shown deflection, each axis -1..+1
    Vec2 stickRestPos{0.0f, 0.0f};  // screen pixels of the joystick's centre; computed at start
    float gridSideL = 0.0f;         // pixels of travel for a deflection of 1 (half the height)
    float in_V = 0.0f;
    float in_H = 0.0f;
    bool getInput = false;   // false: the joystick does nothing
    bool bVertStay = false;  // true: in_V starts at -1
    bool hasTouch = false;
    int32_t touchFingerID = -1;  // captured finger's platform id, -1 for none
    int32_t touchIndex = -1;     // its position in this frame's touch list, -1 for none

    void onStart() override;
    void onFrame() override;
    // The per-frame step; onFrame runs it while getInput is true.
    void GetInput();

    static void Reflect(Reflection<VirtualJoystick>& r);

private:
    void Release();
    void PlaceStick();
};

}  // namespace aloft
