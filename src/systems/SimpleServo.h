#pragma once

#include "platform/physics/HingeJoint.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;

// Drives a control surface that hangs on a hinge joint of its own node: each frame the hinge
// spring's target angle follows an input channel, and the physics swings the surface there.
// Without a started InputManager the channel reads 0; a channel outside 1..6 throws, as
// InputManager::GetChannel does. A node without a hinge is skipped. Strength and damper reach
// the hinge with the first frame's target, not at start.
class SimpleServo : public Component {
public:
    int channel = 1;
    bool reverse = false;  // negates throwRange once at start
    int throwRange = 30;   // degrees of hinge angle per unit of channel value
    int offset = 0;        // hinge angle in degrees at channel value 0
    int spring = 50000;    // spring strength given to the hinge
    float damp = 0.2f;     // damper given to the hinge

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<SimpleServo>& r);

private:
    Handle<HingeJoint> hj_;
    HingeJoint::Spring sj_;  // working copy written to the hinge every frame
};

}  // namespace aloft
