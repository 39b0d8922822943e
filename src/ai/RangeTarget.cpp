/*
 * Counts the shells and missiles that enter a trigger and shows the result on an optional text
 * line. A hit writes its message and stores an end time in shownUntil_; the frame callback puts
 * the plain count back once game time reaches it, and a further hit moves that time on.
 */
#include "ai/RangeTarget.h"

#include "ai/Weapons.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

namespace aloft {

void RangeTarget::onStart() {
    ShowCount();
}

void RangeTarget::ShowCount() {
    if (Text* t = hitText.get())
        t->text = hits_ == 0   ? "No hits yet"
                  : hits_ == 1 ? "1 hit"
                               : std::to_string(hits_) + " hits";
}

void RangeTarget::onFrame() {
    // A negative time means that no hit message is waiting, so the count is not rewritten each
    // frame.
    if (shownUntil_ >= 0.0 && scene().time().time >= shownUntil_) {
        shownUntil_ = -1.0;
        ShowCount();
    }
}

void RangeTarget::onZoneEntered(SceneNode& other) {
    const char* by = other.GetComponent<Missile>()       ? "a missile"
                     : other.GetComponent<ProjDestroy>() ? "a shell"
                                                         : nullptr;
    // A projectile already on its way out is passed over, so entering again adds no second hit.
    if (!by || other.destroying()) return;
    ++hits_;
    const std::string count = hits_ == 1 ? "1 hit" : std::to_string(hits_) + " hits";
    scene().Announce("hit: " + what + ", by " + by + " (" + count + ")");
    if (Text* t = hitText.get()) {
        std::string who = by;
        who[0] = static_cast<char>(who[0] - 'a' + 'A');
        t->text = "Hit! " + who + " struck " + what + " (" + count + ")";
        shownUntil_ = scene().time().time + showSeconds;
    }
    if (destroyProjectile) scene().Destroy(other);
}

void RangeTarget::Reflect(Reflection<RangeTarget>& r) {
    ALOFT_FIELD(r, what);
    ALOFT_FIELD(r, hitText);
    ALOFT_FIELD(r, showSeconds).Range(0, 3600);
    ALOFT_FIELD(r, destroyProjectile);
    ALOFT_STATE(r, hits);
    ALOFT_STATE(r, shownUntil);
}

ALOFT_COMPONENT(RangeTarget)

}  // namespace aloft
