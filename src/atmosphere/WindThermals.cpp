#include "atmosphere/Wind.h"

namespace aloft {

void Wind::InitThermals() {}

void Wind::SetThermal(int i) {
    (void)i;
}

void Wind::CheckThermalPos() {}

Vec3 Wind::ThermalUpdraft(Vec3 p) const {
    (void)p;
    return vZero_;
}

}  // namespace aloft
