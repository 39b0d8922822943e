#include "input/RudderStick.h"

#include "platform/scene/Reflection.h"

namespace aloft {

void RudderStick::Reflect(Reflection<RudderStick>& r) {
    r.Field("isTouching", &RudderStick::isTouching);
}

ALOFT_COMPONENT(RudderStick)

}  // namespace aloft
