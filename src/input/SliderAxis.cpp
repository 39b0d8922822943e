/*
 * Each frame turns one input axis into a value on the slider found at start, either nudging it or
 * setting it outright. In Position mode it also writes the hold flag while deflected and once more
 * on the return to 0.
 */
#include "input/SliderAxis.h"

#include "input/RudderStick.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Slider.h"

ALOFT_ENUM_NAMES(aloft::SliderAxis::Mode, {"Rate", aloft::SliderAxis::Mode::Rate},
                 {"Position", aloft::SliderAxis::Mode::Position});

namespace aloft {

void SliderAxis::onStart() {
    slider_ = node().GetComponent<Slider>();
    if (!slider_)
        Log::Warning(Str() << "SliderAxis on '" << node().Path() << "': no Slider on its node");
}

void SliderAxis::onFrame() {
    const Input& input = scene().input();
    // An inactive slider (greyed out) takes no keys either.
    if (!slider_ || !slider_->IsInteractable() || axis.empty() || !input.HasAxis(axis)) return;
    const float v = input.GetAxis(axis);
    const float halfRange = (slider_->maxValue - slider_->minValue) * 0.5f;
    if (mode == Mode::Rate) {
        // With a range of 0 to 1, rate 1 and full deflection, a frame of 0.02 s adds 1 * 1 * 0.5 *
        // 0.02 = 0.01.
        if (v != 0.0f)
            slider_->SetValue(slider_->value() +
                              v * rate * halfRange * scene().time().unscaledDeltaTime);
        return;
    }
    RudderStick* flag = hold.get();
    if (v != 0.0f) {
        // Adding 1 maps -1 to minValue, 0 to the middle and +1 to maxValue.
        slider_->SetValue(slider_->minValue + (v + 1.0f) * halfRange);
        if (flag) flag->isTouching = true;
        holding_ = true;
    } else if (holding_) {
        // Cleared only on the frame the axis comes back to 0; clearing it on every idle frame
        // would cancel a finger's own hold.
        if (flag) flag->isTouching = false;
        holding_ = false;
    }
}

void SliderAxis::Reflect(Reflection<SliderAxis>& r) {
    ALOFT_FIELD(r, axis);
    ALOFT_FIELD(r, mode);
    ALOFT_FIELD(r, rate);
    ALOFT_FIELD(r, hold);
}

ALOFT_COMPONENT(SliderAxis)

}  // namespace aloft
