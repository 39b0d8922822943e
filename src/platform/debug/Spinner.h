#pragma once

#include <string>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Turns its node about a local axis at a steady rate, on the scaled clock (so it stops when
// the game is paused). Propellers, beacons, wind socks.
class Spinner : public Component {
public:
    Vec3 axis = Vec3::Up();          // local axis
    float degreesPerSecond = 90.0f;  // positive: left-handed sense about the axis
    std::string inputAxis;           // when set, the rate is scaled by this input axis

    void onFrame() override;
    // Bindable: sets the rate (a slider's value).
    void SetRate(float degreesPerSecond);

    static void Reflect(Reflection<Spinner>& r);

private:
    float turnedDegrees_ = 0.0f;  // total since start, for dumps
};

}  // namespace aloft
