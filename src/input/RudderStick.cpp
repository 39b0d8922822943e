/*
 * Makes the rudder slider's held flag, isTouching, available through reflection and registers the
 * component.
 */
#include "input/RudderStick.h"

#include "platform/scene/Reflection.h"

namespace aloft {

void RudderStick::Reflect(Reflection<RudderStick>& r) {
    ALOFT_FIELD(r, isTouching);
}

ALOFT_COMPONENT(RudderStick)

}  // namespace aloft
