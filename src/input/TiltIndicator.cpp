/*
 * Turns the pilot's first two channels into a dot position and the raw accelerometer reading into
 * degrees, once per late frame. The dot thus follows the calibration and sensitivity in force,
 * while the readout keeps the device's own attitude. Calibrated only starts a countdown, which
 * onLateFrame runs down before restoring the caption.
 */
#include "input/TiltIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/InputManager.h"
#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"
#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace aloft {

void TiltIndicator::onStart() {
    if (Text* t = ack.get()) ackRestText_ = t->text;
}

void TiltIndicator::Calibrated() {
    Text* t = ack.get();
    if (!t) return;
    // A second press during the countdown must not save ackText as the caption to restore, or it
    // would stay for good.
    if (ackLeft_ <= 0.0f) ackRestText_ = t->text;
    t->text = ackText;
    ackLeft_ = ackSeconds;
}

void TiltIndicator::onLateFrame() {
    const InputManager* pilot = InputManager::Instance.get();
    RectTransform* d = dot.get();
    RectTransform* area =
        d && d->node().parent() ? d->node().parent()->GetComponent<RectTransform>() : nullptr;
    if (d && area && pilot) {
        const float x = std::clamp(pilot->GetChannel(1), -1.0f, 1.0f);
        const float y = std::clamp(-pilot->GetChannel(2), -1.0f, 1.0f);
        // Half the spare room: a dot 20 wide in an area 100 wide moves 40 either way, so its edge
        // meets the border.
        const Vec2 travel = (area->rectSize() - d->rectSize()) * 0.5f;
        const Vec2 at{x * travel.x, y * travel.y};
        d->SetAnchoredPosition(at);  // a change only when it moved
    }
    if (Text* t = readout.get()) {
        // The attitude whose accelerometer reads g: upright is (0, -1, 0).
        const Vec3 g = scene().input().acceleration();
        // A shaken phone can read beyond 1 g, where the arcsine would be NaN.
        const float roll = dm::Asin(std::clamp(g.x, -1.0f, 1.0f)) * kDegPerRad;
        const float pitch = dm::Atan2(-g.z, -g.y) * kDegPerRad;
        char buf[64];
        std::snprintf(buf, sizeof buf, "roll %ld\xC2\xB0  pitch %ld\xC2\xB0", std::lround(roll),
                      std::lround(pitch));
        if (t->text != buf) t->text = buf;
    }
    if (ackLeft_ > 0.0f) {
        // Unscaled time lets the caption return even while the game is paused.
        ackLeft_ -= scene().time().unscaledDeltaTime;
        if (ackLeft_ <= 0.0f)
            if (Text* t = ack.get()) t->text = ackRestText_;
    }
}

void TiltIndicator::Reflect(Reflection<TiltIndicator>& r) {
    ALOFT_FIELD(r, dot);
    ALOFT_FIELD(r, readout);
    ALOFT_FIELD(r, ack);
    ALOFT_FIELD(r, ackText);
    ALOFT_FIELD(r, ackSeconds);
    ALOFT_OPERATION(r, Calibrated);
    ALOFT_STATE(r, ackRestText);
    ALOFT_STATE(r, ackLeft);
}

ALOFT_COMPONENT(TiltIndicator)

}  // namespace aloft
