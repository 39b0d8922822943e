/*
 * Samples the scene's input once per frame into private members, which Reflect exposes as state
 * next to the two configurable names.
 */
#include "platform/debug/InputProbe.h"

#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void InputProbe::onFrame() {
    const Input& in = scene().input();
    // An empty name skips the query, which would otherwise log an unknown-name warning.
    axisValue_ = axisName.empty() ? 0.0f : in.GetAxis(axisName);
    keyHeld_ = !keyName.empty() && in.GetKey(keyName);
    // Counts presses, not frames: a key held for many frames adds one.
    if (!keyName.empty() && in.GetKeyDown(keyName)) ++keyPressCount_;
    touchCount_ = in.touchCount();
    acceleration_ = in.acceleration();
}

void InputProbe::Reflect(Reflection<InputProbe>& r) {
    ALOFT_FIELD(r, axisName);
    ALOFT_FIELD(r, keyName);
    ALOFT_STATE(r, axisValue);
    ALOFT_STATE(r, keyHeld);
    ALOFT_STATE(r, keyPressCount);
    ALOFT_STATE(r, touchCount);
    ALOFT_STATE(r, acceleration);
}

ALOFT_COMPONENT(InputProbe)

}  // namespace aloft
