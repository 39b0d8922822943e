/*
 * Turns the gap between a current and a wanted value into a command, once per fixed step. InitPID
 * has to come first, as the coefficients start at zero; the integral and last error carry over
 * between calls, so each controlled axis needs its own PID.
 */
#include "ai/PID.h"

#include <algorithm>

#include "platform/scene/Reflection.h"

namespace aloft {

float PID::GetResult(float currValue, float targetValue) {
    const float e = (targetValue - currValue) * static_cast<float>(dir);
    integral = std::clamp(integral + e * cf_I * constDeltaTime, -intClamp, intClamp);
    // A zero step (a paused clock) would divide by zero: the derivative holds instead.
    if (constDeltaTime > 0.0f) derivative = (e - prevErr) * cf_D / constDeltaTime;
    // Stored only after the derivative has used the old value. It starts at 0, so a first error of
    // 10 with cf_D 0.01 and a 0.02 s step gives a derivative of 5.
    prevErr = e;
    return (integral + cf_P * e + derivative) * gain;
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

void pidCfs::Reflect(Reflection<pidCfs>& r) {
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, gain);
    ALOFT_FIELD(r, p);
    ALOFT_FIELD(r, i);
    ALOFT_FIELD(r, d);
    ALOFT_FIELD(r, integralClamp);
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
