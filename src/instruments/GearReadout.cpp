/*
 * Each frame turns the motor's gear ratio into a whole gear number by logarithm, rewriting the
 * label only when that number changes.
 */
#include "instruments/GearReadout.h"

#include <cmath>
#include <string>

#include "platform/scene/Reflection.h"
#include "platform/ui/Text.h"
#include "systems/SimpleMotor.h"

namespace aloft {

namespace {
constexpr float kStepPerGear = 0.8f;  // the motor's ratio changes by this factor a gear
}

void GearReadout::onFrame() {
    const SimpleMotor* m = motor.get();
    Text* t = text.get();
    // Logarithms need a positive ratio; until there is one, the last text stays.
    if (!m || !t || m->gearRatio <= 0.0f) return;
    if (startRatio_ <= 0.0f) startRatio_ = m->gearRatio;
    // From a start of 1.0, a ratio of 0.64 gives log 0.64 / log 0.8 = 2, so gear 3.
    const int gear = 1 + static_cast<int>(std::lround(std::log(m->gearRatio / startRatio_) /
                                                      std::log(kStepPerGear)));
    if (gear == gear_) return;
    gear_ = gear;
    t->text = "Gear " + std::to_string(gear);
}

void GearReadout::Reflect(Reflection<GearReadout>& r) {
    ALOFT_FIELD(r, motor);
    ALOFT_FIELD(r, text);
    ALOFT_STATE(r, gear);
}

ALOFT_COMPONENT(GearReadout)

}  // namespace aloft
