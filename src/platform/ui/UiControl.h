#pragma once

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class RectTransform;
class SceneNode;

// The base of the interactive controls (Slider, Toggle, Button, Dropdown, Scrollbar): the
// part that UiEventSystem drives. A press on any graphic below a control (up to the nearest
// canvas) belongs to the nearest such control.
//
// Notifications: setting a value from code, a scene file's field or a timeline "set" raises
// the control's notification when, and only when, the stored value changes; it runs at once,
// inside the setter. SetValueWithoutNotify never raises it. While the scene is being built
// (a file loading, an object being copied) values are stored as given and nothing is raised:
// the authored state is not an event.
class UiControl : public Component {
public:
    bool interactable =
        true;  // false: presses still reach onPress/onRelease, the control ignores them

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    // Pointer steps, in screen pixels, called by UiEventSystem for an interactable control.
    virtual void PointerDown(Vec2 screenPoint) { (void)screenPoint; }
    virtual void PointerDrag(Vec2 screenPoint) { (void)screenPoint; }
    virtual void PointerUp(Vec2 screenPoint) { (void)screenPoint; }
    // Released over the control it was pressed on.
    virtual void PointerClick() {}

    // The control that owns a press on `hit`: the nearest enabled control on it or an
    // ancestor, stopping at the first node with a Canvas; null when there is none.
    static UiControl* ForHit(const SceneNode& hit);

    static void Reflect(Reflection<UiControl>& r);

protected:
    // Values set now are authored state, not events.
    bool building() const;
    RectTransform* rect() const;
};

}  // namespace aloft
