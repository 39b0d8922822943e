#include "atmosphere/Wind.h"

namespace aloft {

void Wind::SetShowThermals(bool b) {
    showThermals = b;
}

void Wind::SetShowWind(bool b) {
    useWindStreams = b;
}

void Wind::InitThermalMarkers() {}

void Wind::InitWindStreams() {}

void Wind::WindStreams() {}

}  // namespace aloft
