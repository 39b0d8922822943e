#pragma once

namespace aloft {

template <typename T>
class Reflection;

// Coefficients of one controller, authored per aircraft.
struct pidCfs {
    bool reverse = false;  // reverses the controller's sense
    float gain = 1.0f;
    float p = 1.0f;
    float i = 0.0f;
    float d = 1.0f;
    float integralClamp = 1.0f;  // bound of the integral term

    static void Reflect(Reflection<pidCfs>& r);
};

// One proportional-integral-derivative controller on a fixed time step. The result is not
// clamped: the servo it drives limits it.
class PID {
public:
    float prevErr = 0.0f;
    float intClamp = 1.0f;
    float integral = 0.0f;  // already multiplied by cf_I
    float derivative = 0.0f;
    float cf_P = 0.0f;
    float cf_I = 0.0f;
    float cf_D = 0.0f;
    float gain = 1.0f;
    float constDeltaTime = 0.0f;  // seconds
    int dir = 1;                  // -1 when reversed

    float GetResult(float currValue, float targetValue);

    static void Reflect(Reflection<PID>& r);
};

// Copies the coefficients into the controller; its state (integral, previous error) is kept.
void InitPID(PID& pid, const pidCfs& cfs, float fixedDeltaTime);

// Degrees from 0..360 to -180 < a <= 180.
float SignedAngle(float angle);

}  // namespace aloft
