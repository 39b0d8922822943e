/*
 * Turns the frame's touches and mouse state into press, move and release steps, and delivers them
 * to the components and control under each pointer. A press creates a record in pointers_ that
 * remembers what was hit; moves and the release go to that remembered control, wherever the
 * pointer is by then. Hooks and controls can run arbitrary code, so records are copied and handles
 * tested again between steps. Layout runs separately, at the end of the frame.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>

#include "platform/devices/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControl.h"

namespace aloft {

namespace {

// A snapshot: a hook may add or destroy components.
void RaiseOnNode(SceneNode& node, void (Component::*hook)()) {
    // Handles let the loop skip a component that an earlier hook destroyed or disabled; one added
    // by a hook is not called this time.
    std::vector<Handle<Component>> list;
    for (const auto& c : node.components()) list.emplace_back(c.get());
    for (const Handle<Component>& h : list)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) (c->*hook)();
}

}  // namespace

Graphic* UiEventSystem::Raycast(const Scene& scene, Vec2 screenPoint) {
    std::vector<Graphic*> order = Canvas::DrawOrder(scene);
    // Draw order runs back to front, so the first match from the end is the topmost graphic.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        // A graphic that is no raycast target does not block: the search goes on to what lies
        // beneath it.
        if (!g->raycastTarget) continue;
        RectTransform* rect = g->rectTransform();
        if (rect && rect->Contains(screenPoint) && RectMask::Passes(g->node(), screenPoint))
            return g;
    }
    return nullptr;
}

// The result points into pointers_, so it is valid only until a record is added or erased.
UiEventSystem::Pointer* UiEventSystem::Find(int pointerId) {
    for (Pointer& p : pointers_)
        if (p.id == pointerId) return &p;
    return nullptr;
}

const UiEventSystem::Pointer* UiEventSystem::Find(int pointerId) const {
    return const_cast<UiEventSystem*>(this)->Find(pointerId);
}

void UiEventSystem::PointerDown(Scene& scene, int pointerId, Vec2 screenPoint) {
    // A second press for an id still held first cancels the old one, without a click, which keeps
    // one record per id.
    if (Find(pointerId)) PointerUp(scene, pointerId, screenPoint, true);
    Pointer pointer{pointerId, screenPoint, {}, {}, false};
    Graphic* hit = Raycast(scene, screenPoint);
    // The hit was found before any list is hidden, so the press is judged against what was on
    // screen. A press inside one open list still closes the others and is then swallowed.
    for (Dropdown* d : scene.FindComponents<Dropdown>()) {
        SceneNode* list = d->list();
        if (!list || (hit && (&hit->node() == list || hit->node().IsDescendantOf(*list)))) continue;
        d->Hide();
        pointer.swallowed = true;
    }
    if (pointer.swallowed || !hit) {
        // Recorded even though nothing will receive it: without a record, the Ended phase in
        // ReadTouches would take the touch for a new tap and press again.
        pointers_.push_back(pointer);
        return;
    }
    UiControl* control = UiControl::ForHit(hit->node());
    SceneNode& pressed = control ? control->node() : hit->node();
    pointer.pressed = &pressed;
    pointer.control = control;
    // Stored before the hooks run, so they already see this pointer as down. The code below uses
    // the local copy, since a hook may change pointers_.
    pointers_.push_back(pointer);
    RaiseOnNode(pressed, &Component::onPress);
    // onPress may have destroyed or disabled the control, hence the handle and IsInteractable are
    // tested only now.
    if (UiControl* c = pointer.control.get(); c && c->IsInteractable()) c->PointerDown(screenPoint);
}

void UiEventSystem::PointerMove(Scene&, int pointerId, Vec2 screenPoint) {
    Pointer* pointer = Find(pointerId);
    // A pointer at rest sends no drag, so callers may report the same position every frame.
    if (!pointer || pointer->position == screenPoint) return;
    pointer->position = screenPoint;
    Handle<UiControl> control = pointer->control;
    if (UiControl* c = control.get(); c && c->IsInteractable()) c->PointerDrag(screenPoint);
}

void UiEventSystem::PointerUp(Scene& scene, int pointerId, Vec2 screenPoint, bool cancelled) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const Pointer& p) { return p.id == pointerId; });
    if (it == pointers_.end()) return;
    // Copied and erased before any hook runs, so a hook that releases the same id again finds
    // nothing and onRelease is not raised twice.
    Pointer pointer = *it;
    pointers_.erase(it);
    if (pointer.swallowed) return;
    if (SceneNode* pressed = pointer.pressed.get()) RaiseOnNode(*pressed, &Component::onRelease);
    UiControl* c = pointer.control.get();
    if (!c || !c->IsInteractable()) return;
    c->PointerUp(screenPoint);
    // PointerUp may have destroyed the control, so its handle is tested again before the click.
    if (cancelled || !pointer.control) return;
    Graphic* hit = Raycast(scene, screenPoint);
    // Compares controls, not graphics: pressing a button's label and letting go over its
    // background is still a click.
    if (hit && UiControl::ForHit(hit->node()) == pointer.control.get())
        pointer.control->PointerClick();
}

void UiEventSystem::ReadTouches(Scene& scene) {
    const std::vector<Input::Touch> touches = scene.input().touches();
    for (const Input::Touch& t : touches) {
        switch (t.phase) {
            case Input::TouchPhase::Began:
                PointerDown(scene, t.fingerId, t.position);
                break;
            case Input::TouchPhase::Moved:
            case Input::TouchPhase::Stationary:
                PointerMove(scene, t.fingerId, t.position);
                break;
            case Input::TouchPhase::Ended:
                // Down and up within one frame: a tap.
                if (!IsPointerDown(t.fingerId)) PointerDown(scene, t.fingerId, t.position);
                PointerMove(scene, t.fingerId, t.position);  // a slider follows to where it lifted
                PointerUp(scene, t.fingerId, t.position);
                break;
            case Input::TouchPhase::Canceled:
                PointerUp(scene, t.fingerId, t.position, true);
                break;
        }
    }
    // A finger that vanished without ending is let go, without a click.
    std::vector<Pointer> stale;
    // Collected first because PointerUp erases from pointers_. The mouse is left out, as its id
    // does not come from a touch and it would be released every frame.
    for (const Pointer& p : pointers_)
        if (p.id != kMousePointerId &&
            std::none_of(touches.begin(), touches.end(),
                         [&](const Input::Touch& t) { return t.fingerId == p.id; }))
            stale.push_back(p);
    for (const Pointer& p : stale) PointerUp(scene, p.id, p.position, true);
}

void UiEventSystem::ReadMouse(Scene& scene) {
    const Input& in = scene.input();
    const Vec2 at = in.pointerPosition();
    const bool pressed = in.pointerPressedThisFrame(), released = in.pointerReleasedThisFrame();
    // A pointer that moved and let go in one frame drags to where it let go first.
    if (released) PointerMove(scene, kMousePointerId, at);
    if (pressed && released) {
        // Both in one frame: held now means it was down before and went up, then down again.
        if (in.pointerHeld()) {
            // The old press ends here and may click; the new one stays down into the next frame.
            PointerUp(scene, kMousePointerId, at);
            PointerDown(scene, kMousePointerId, at);
        } else {
            // A whole click within one frame: the press must come first, or the release would find
            // no record.
            PointerDown(scene, kMousePointerId, at);
            PointerUp(scene, kMousePointerId, at);
        }
    } else if (pressed) {
        PointerDown(scene, kMousePointerId, at);
    } else if (released) {
        PointerUp(scene, kMousePointerId, at);
    }
    // Right after a press this changes nothing, as the record already holds this position; drags
    // start once the mouse moves.
    if (in.pointerHeld()) PointerMove(scene, kMousePointerId, at);
}

void UiEventSystem::OnUiEvents(Scene& scene) {
    // Touches go first, so when both act in one frame the mouse meets the UI as the touches left
    // it.
    ReadTouches(scene);
    ReadMouse(scene);
}

void UiEventSystem::OnFrameEnd(Scene& scene) {
    layout_.Run(scene);
}

}  // namespace aloft
