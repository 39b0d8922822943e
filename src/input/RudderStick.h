#pragma once

#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Sits on the on-screen rudder slider and tells InputManager whether a pointer holds it, so the
// slider springs back to centre only once it is let go.
class RudderStick : public Component {
public:
    bool isTouching = false;

    void onPress() override { isTouching = true; }
    void onRelease() override { isTouching = false; }

    static void Reflect(Reflection<RudderStick>& r);
};

}  // namespace aloft
