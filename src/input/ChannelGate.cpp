/*
 * Dims a HUD control and stops its input while its channel goes unread. The graphics' own alphas
 * are recorded at start, and late in the frame the input manager is asked about the channel. The
 * look is redone on the first such frame and when the answer changes, from the recorded alphas, so
 * repeated fades do not add up.
 */
#include "input/ChannelGate.h"

#include "input/InputManager.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace aloft {

void ChannelGate::onStart() {
    graphics_.clear();
    std::vector<SceneNode*> stack{&node()};
    while (!stack.empty()) {
        SceneNode* n = stack.back();
        stack.pop_back();
        // The label is left out, so its caption is not faded.
        for (Graphic* g : n->GetComponents<Graphic>())
            if (g != label.get()) graphics_.push_back({g, g->color.a});
        for (SceneNode* c : n->children()) stack.push_back(c);
    }
    // Forces one Apply even if the first answer equals the initial `active_`.
    applied_ = false;
}

// Late: the readers of the channel (servos, engines) have run their frame by now.
void ChannelGate::onLateFrame() {
    const InputManager* pilot = InputManager::Instance.get();
    // No input manager counts as unread.
    const bool inUse = pilot && pilot->ChannelInUse(channel);
    if (!applied_ || inUse != active_) Apply(inUse);
}

void ChannelGate::Apply(bool active) {
    active_ = active;
    applied_ = true;
    if (Slider* slider = node().GetComponent<Slider>()) slider->interactable = active;
    // An alpha of 0.8 fades to 0.28 at the default share of 0.35 and returns to 0.8.
    for (const Faded& f : graphics_)
        if (Graphic* g = f.graphic.get()) g->color.a = active ? f.alpha : f.alpha * inactiveAlpha;
    if (Text* t = label.get()) t->text = active ? activeText : inactiveText;
}

void ChannelGate::Reflect(Reflection<ChannelGate>& r) {
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, inactiveAlpha);
    ALOFT_FIELD(r, label);
    ALOFT_FIELD(r, activeText);
    ALOFT_FIELD(r, inactiveText);
    ALOFT_STATE(r, active);
}

ALOFT_COMPONENT(ChannelGate)

}  // namespace aloft
