#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SimpleMotor;
class Text;

// Shows which gear a motor is in: "Gear 1" at the ratio it started with, one up for every
// step of 0.8 the ratio has been cut (a higher gear), one down for every step it was raised.
class GearReadout : public Component {
public:
    Handle<SimpleMotor> motor;  // none: nothing shown
    Handle<Text> text;

    void onFrame() override;
    int gear() const { return gear_; }

    static void Reflect(Reflection<GearReadout>& r);

private:
    float startRatio_ = 0.0f;  // taken at the first frame, once the motor has set its ratio up
    int gear_ = 0;             // 0 until first shown
};

}  // namespace aloft
