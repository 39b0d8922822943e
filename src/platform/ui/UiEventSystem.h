#pragma once

#include <vector>

#include "platform/core/Vec2.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneService.h"
#include "platform/ui/Canvas.h"

namespace aloft {

class Graphic;
class Scene;
class SceneNode;
class UiControl;

// Routes pointers to the UI in frame phase 2. Each pointer (the mouse, and every touch by its
// finger id: a touch's Began acts as a press and its Ended as a release at its position)
// goes through:
//   press:   the hit is the topmost visible graphic with raycastTarget whose rectangle holds
//            the point and that no RectMask cuts away (Canvas::DrawOrder, from the end). Its
//            control (UiControl::ForHit) owns the press; the pressed node is the control's
//            node, or the hit's own node when there is no control. Every active component of
//            the pressed node gets onPress, then the control's PointerDown.
//   held:    the control's PointerDrag whenever the pointer moves (sliders, scrollbars).
//   release: every active component of the pressed node gets onRelease, even when the
//            pointer has moved off it; then the control's PointerUp, then PointerClick when
//            the release lands on the same control (buttons, toggles, dropdowns). A cancelled
//            touch releases without a click.
// While a dropdown's list is open, a press outside the list closes it and does nothing else.
// Value changes raise their notifications inside these steps, so all of them happen in
// phase 2, in the order above.
class UiEventSystem : public SceneService {
public:
    static constexpr int kMousePointerId = -1;

    void OnUiEvents(Scene& scene) override;
    void OnFrameEnd(Scene& scene) override;

    // The steps above for one pointer; OnUiEvents feeds them from the scene's Input.
    void PointerDown(Scene& scene, int pointerId, Vec2 screenPoint);
    void PointerMove(Scene& scene, int pointerId, Vec2 screenPoint);
    void PointerUp(Scene& scene, int pointerId, Vec2 screenPoint, bool cancelled = false);
    bool IsPointerDown(int pointerId) const { return Find(pointerId) != nullptr; }

    // The topmost graphic that takes the pointer at a screen point, or null.
    static Graphic* Raycast(const Scene& scene, Vec2 screenPoint);

private:
    struct Pointer {
        int id = 0;
        Vec2 position;
        Handle<SceneNode> pressed;  // gets onRelease
        Handle<UiControl> control;  // null: the press hit no control
        bool swallowed = false;     // closed a dropdown list: nothing more happens
    };
    Pointer* Find(int pointerId);
    const Pointer* Find(int pointerId) const;
    void ReadTouches(Scene& scene);
    void ReadMouse(Scene& scene);

    std::vector<Pointer> pointers_;
    Canvas::FrameLayout layout_;
};

}  // namespace aloft
