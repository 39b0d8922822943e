#include "platform/debug/Spinner.h"

#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void Spinner::onFrame() {
    float rate = degreesPerSecond;
    if (!inputAxis.empty()) rate *= scene().input().GetAxis(inputAxis);
    float step = rate * scene().time().deltaTime;
    if (step == 0.0f || axis.SqrLength() < 1e-10f) return;
    node().SetLocalRotation(node().localRotation() * Quat::AngleAxis(step, axis));
    turnedDegrees_ += step;
}

void Spinner::SetRate(float rate) {
    if (std::isfinite(rate)) degreesPerSecond = rate;
}

void Spinner::Reflect(Reflection<Spinner>& r) {
    r.Field("axis", &Spinner::axis)
        .Field("degreesPerSecond", &Spinner::degreesPerSecond)
        .Field("inputAxis", &Spinner::inputAxis)
        .State("turnedDegrees", &Spinner::turnedDegrees_)
        .Operation("SetRate", &Spinner::SetRate);
}

ALOFT_COMPONENT(Spinner)

}  // namespace aloft
