#include "tests/support/TestPilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneNode.h"
#include "tests/support/Angles.h"

namespace aloft::test {

namespace {

// Gains, found by flying the sailplane: bank per degree of course error, aileron per degree of
// bank error and per degree a second of roll rate, elevator per m/s of airspeed error, per
// degree of bank (the pull a turn needs) and per degree a second of pitch rate.
constexpr float kBankPerCourse = 1.0f;
constexpr float kAileronPerBank = 0.03f, kAileronPerRollRate = 0.01f;
constexpr float kElevatorPerSpeed = 0.08f, kElevatorPerBank = 0.004f, kElevatorPerPitchRate = 0.01f;
constexpr float kMaxAileron = 0.6f, kMaxElevator = 0.5f;
// Ground-track correction toward the line: degrees per metre off it, at most kMaxIntercept.
constexpr float kInterceptPerMetre = 1.5f, kMaxIntercept = 40.0f;

float Degrees(float radians) {
    return radians * kDegPerRad;
}

}  // namespace

void TestPilot::FlyBeat(const Beat& task, Vec3 wind, float dt) {
    const Vec3 p = node_.position();
    if (north_ && p.z > task.northZ) {
        north_ = false;
        turnSign_ = -1;  // heading 0 round through 270 (toward -x) to 180
        ++legs_;
    } else if (!north_ && p.z < task.southZ) {
        north_ = true;
        turnSign_ = +1;  // heading 180 round through 270 to 360
        ++legs_;
    }
    // Off the line toward +x: bear off toward -x, whichever way the leg runs.
    const float intercept =
        std::clamp(kInterceptPerMetre * (p.x - task.lineX), -kMaxIntercept, kMaxIntercept);
    const float course = north_ ? -intercept : 180.0f + intercept;
    Steer(course, turnSign_, wind, dt);
}

void TestPilot::FlyCircle(const Circle& task, Vec3 wind, float dt) {
    const Vec3 p = node_.position();
    const Vec3 out{p.x - task.centre.x, 0.0f, p.z - task.centre.z};
    const float r = std::max(out.Length(), 1.0f);
    // Tangent course, leaning in or out by the error in radius.
    const float bearing = Degrees(std::atan2(out.x, out.z));
    const float side = task.right ? 1.0f : -1.0f;
    const float lean =
        std::clamp(kInterceptPerMetre * (r - task.radius), -kMaxIntercept, kMaxIntercept);
    Steer(bearing + side * (90.0f + lean), 0, wind, dt);
}

void TestPilot::Steer(float courseWanted, int turnSign, Vec3 wind, float dt) {
    const Vec3 v = body_.velocity();
    const float course = Degrees(std::atan2(v.x, v.z));
    float error = Wrap180(courseWanted - course);
    if (turnSign != 0) {
        if (std::fabs(error) < 60.0f)
            turnSign_ = 0;  // round: back to the leg's own steering
        else
            error = static_cast<float>(turnSign) * std::fabs(error);
    }
    const float bankWanted = std::clamp(kBankPerCourse * error, -maxBank, maxBank);

    const Vec3 right = node_.right(), forward = node_.forward();
    const float bank = Degrees(std::asin(std::clamp(-right.y, -1.0f, 1.0f)));  // + right wing down
    const float pitch = Degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));  // + nose up
    const float rollRate = first_ ? 0.0f : (bank - lastBank_) / dt;
    const float pitchRate = first_ ? 0.0f : (pitch - lastPitch_) / dt;
    first_ = false;
    lastBank_ = bank;
    lastPitch_ = pitch;

    const float aileron =
        std::clamp(kAileronPerBank * (bankWanted - bank) - kAileronPerRollRate * rollRate,
                   -kMaxAileron, kMaxAileron);
    const float speed = (v - wind).Length();
    // Channel 2 above 0 pulls (nose up).
    const float elevator =
        std::clamp(kElevatorPerSpeed * (speed - airspeed) + kElevatorPerBank * std::fabs(bank) -
                       kElevatorPerPitchRate * pitchRate,
                   -kMaxElevator, kMaxElevator);
    input_.SetAcceleration({aileron / tiltSensitivity, -1.0f, elevator / tiltSensitivity});
}

}  // namespace aloft::test
