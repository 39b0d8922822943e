/*
 * Finds the control that owns a press and tells controls their rectangle and whether the scene is
 * still being built.
 */
#include "platform/ui/UiControl.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

UiControl* UiControl::ForHit(const SceneNode& hit) {
    for (const SceneNode* n = &hit; n; n = n->parent()) {
        for (UiControl* c : n->GetComponents<UiControl>())
            if (c->enabled()) return c;
        // Tested after the node's own controls, so a control on the canvas node itself can still
        // own the hit.
        if (n->GetComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

bool UiControl::building() const {
    return !scene().autoLoad();
}

RectTransform* UiControl::rect() const {
    return node().GetComponent<RectTransform>();
}

void UiControl::Reflect(Reflection<UiControl>& r) {
    ALOFT_FIELD(r, interactable);
}

}  // namespace aloft
