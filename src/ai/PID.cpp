#include "ai/PID.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.h"

namespace aloft {

namespace {

// Coefficients set in code past their ranges would make a term infinite, and infinity minus
// infinity NaN: each term and the result are held to this, a NaN to 0.
constexpr float kMaxTerm = 1e15f;

float Held(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -kMaxTerm, kMaxTerm);
}

}  // namespace

float PID::GetResult(float currValue, float targetValue) {
    float e = (targetValue - currValue) * static_cast<float>(dir);
    // A NaN would stay in the integral and the previous error for good: no error this step.
    if (!std::isfinite(e)) e = 0.0f;
    integral = Held(std::clamp(integral + e * cf_I * constDeltaTime, -intClamp, intClamp));
    // A zero step (a paused clock) would divide by zero: the derivative holds instead.
    if (constDeltaTime > 0.0f) derivative = Held((e - prevErr) * cf_D / constDeltaTime);
    prevErr = e;
    return Held((integral + Held(cf_P * e) + derivative) * gain);
}

void InitPID(PID& pid, const pidCfs& cfs, float fixedDeltaTime) {
    pid.gain = cfs.gain;
    // A negative bound would make clamp's range empty.
    pid.intClamp = std::max(cfs.integralClamp, 0.0f);
    if (cfs.reverse) pid.dir = -1;
    pid.cf_P = cfs.p;
    pid.cf_I = cfs.i;
    pid.cf_D = cfs.d;
    pid.constDeltaTime = fixedDeltaTime;
}

float SignedAngle(float angle) {
    return angle > 180.0f ? angle - 360.0f : angle;
}

// With these bounds, errors of a turn or two and a step of at least a millisecond, every term
// stays far inside the float range (1000 x 720 / 0.001 x 1000 is 7.2e11).
void pidCfs::Reflect(Reflection<pidCfs>& r) {
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, gain).Range(-1000.0, 1000.0);
    ALOFT_FIELD(r, p).Range(-1000.0, 1000.0);
    ALOFT_FIELD(r, i).Range(-1000.0, 1000.0);
    ALOFT_FIELD(r, d).Range(-1000.0, 1000.0);
    ALOFT_FIELD(r, integralClamp).Range(-1000.0, 1000.0);
}

void PID::Reflect(Reflection<PID>& r) {
    ALOFT_FIELD(r, prevErr);
    ALOFT_FIELD(r, intClamp);
    ALOFT_FIELD(r, integral);
    ALOFT_FIELD(r, derivative);
    ALOFT_FIELD(r, cf_P);
    ALOFT_FIELD(r, cf_I);
    ALOFT_FIELD(r, cf_D);
    ALOFT_FIELD(r, gain);
    ALOFT_FIELD(r, constDeltaTime);
    ALOFT_FIELD(r, dir);
}

}  // namespace aloft
