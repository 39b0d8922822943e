/*
 * Turns the node each frame by rate times scaled frame time, with the rate optionally multiplied
 * by an input axis, and sums the degrees turned.
 */
#include "platform/debug/Spinner.h"

#include <cmath>

#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void Spinner::onFrame() {
    float rate = degreesPerSecond;
    if (!inputAxis.empty()) rate *= scene().input().GetAxis(inputAxis);
    float step = rate * scene().time().deltaTime;
    // A near-zero axis gives no direction to turn about, so neither the rotation nor the total
    // changes.
    if (step == 0.0f || axis.SqrLength() < 1e-10f) return;
    node().SetLocalRotation(node().localRotation() * Quat::AngleAxis(step, axis));
    turnedDegrees_ += step;
}

void Spinner::SetRate(float rate) {
    // An infinite or NaN rate is ignored and the previous one stays.
    if (std::isfinite(rate)) degreesPerSecond = rate;
}

void Spinner::Reflect(Reflection<Spinner>& r) {
    ALOFT_FIELD(r, axis);
    ALOFT_FIELD(r, degreesPerSecond);
    ALOFT_FIELD(r, inputAxis);
    ALOFT_STATE(r, turnedDegrees);
    ALOFT_OPERATION(r, SetRate);
}

ALOFT_COMPONENT(Spinner)

}  // namespace aloft
