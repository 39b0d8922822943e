#pragma once

#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Sets the spin limit of the body on its node at start, after every load-time set-up (so it
// wins over FluidEffector3's 10000 rad/s).
class SetRotSpd : public Component {
public:
    float maxRotSpd = 500.0f;  // rad/s

    void onStart() override;

    static void Reflect(Reflection<SetRotSpd>& r);
};

}  // namespace aloft
