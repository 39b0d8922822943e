#pragma once

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;

// Moves the centre of mass of the body on its node at start, after every load-time set-up
// (so it wins over FluidEffector3's centerOfMassOffset).
class SetCOM : public Component {
public:
    Handle<RigidBody> rb;  // the body on this node, found at start
    Vec3 newCOM;           // body-local centre of mass, metres along the node's axes

    void onStart() override;

    static void Reflect(Reflection<SetCOM>& r);
};

}  // namespace aloft
