#pragma once

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// A screen area that, while pressed, publishes the pointer's movement of each frame for the
// camera rig. The two statics are shared by every swipe area.
//
// What the scene needs: this component on the same node as a raycast-target Graphic (an Image,
// possibly fully transparent) with its RectTransform, below a Canvas, and no UiControl on that
// node or its ancestors up to the canvas (a control would take the press to its own node). The
// press then goes to the graphic's node, whose components get onPress and onRelease.
//
// An area destroyed while pressed (a scene reload mid-swipe) clears the statics, since its
// release will never come and the next scene must not start swiping.
class SwipeArea : public Component {
public:
    static constexpr const char* axisKey_MouseX = "Mouse X";
    static constexpr const char* axisKey_MouseY = "Mouse Y";

    // This frame's pointer movement while an area is pressed; (0, 0) otherwise.
    static inline Vec2 swipeVector{0.0f, 0.0f};
    static inline bool swiping = false;

    void onPress() override;
    void onRelease() override;
    void onFrame() override;
    void onDestroy() override;

    static void Reflect(Reflection<SwipeArea>& r);

private:
    bool pressed_ = false;  // this area holds the press
};

}  // namespace aloft
