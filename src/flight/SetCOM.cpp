/*
 * Looks up the rigid body on its own node once at start and overwrites that body's centre of mass;
 * without a body it logs the node's path and changes nothing.
 */
#include "flight/SetCOM.h"

#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

void SetCOM::onStart() {
    rb = node().GetComponent<RigidBody>();
    if (!rb) {
        Log::Warning(Str() << "SetCOM on '" << node().Path() << "': no RigidBody on its node");
        return;
    }
    rb->SetCenterOfMass(newCOM);
}

void SetCOM::Reflect(Reflection<SetCOM>& r) {
    ALOFT_FIELD(r, rb);
    ALOFT_FIELD(r, newCOM);
}

ALOFT_COMPONENT(SetCOM)

}  // namespace aloft
