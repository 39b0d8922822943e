#include "platform/debug/InputProbe.h"

#include "platform/input/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void InputProbe::onFrame() {
    const Input& in = scene().input();
    axisValue_ = axisName.empty() ? 0.0f : in.GetAxis(axisName);
    keyHeld_ = !keyName.empty() && in.GetKey(keyName);
    if (!keyName.empty() && in.GetKeyDown(keyName)) ++keyPressCount_;
    touchCount_ = in.touchCount();
    acceleration_ = in.acceleration();
}

void InputProbe::Reflect(Reflection<InputProbe>& r) {
    r.Field("axisName", &InputProbe::axisName)
        .Field("keyName", &InputProbe::keyName)
        .State("axisValue", &InputProbe::axisValue_)
        .State("keyHeld", &InputProbe::keyHeld_)
        .State("keyPressCount", &InputProbe::keyPressCount_)
        .State("touchCount", &InputProbe::touchCount_)
        .State("acceleration", &InputProbe::acceleration_);
}

ALOFT_COMPONENT(InputProbe)

}  // namespace aloft
