#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RudderStick;
class Slider;

// Lets a stick or keys move an on-screen slider, so that a desktop pilot flies the same phone
// controls a finger would. It sits on the slider's node and reads one input axis each frame:
// - Rate: while the axis is deflected the slider moves towards that end, its whole range in
//   2 / rate seconds at full deflection, and stays where it was left (a throttle).
// - Position: while the axis is deflected the slider shows it (-1..+1 across the range) and
//   the hold flag, if any, reads as held; once the axis is back at 0 the slider is let go
//   (a rudder that springs back).
// An axis that the bindings do not know leaves the slider alone. Frame time is unscaled, so
// the controls still move while the game is paused.
class SliderAxis : public Component {
public:
    enum class Mode : int { Rate = 0, Position = 1 };

    std::string axis;
    Mode mode = Mode::Rate;
    float rate = 1.0f;         // axis units per second at full deflection (Rate)
    Handle<RudderStick> hold;  // set while the axis holds the slider (Position); may be none

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<SliderAxis>& r);

private:
    Slider* slider_ = nullptr;
    bool holding_ = false;
};

}  // namespace aloft
