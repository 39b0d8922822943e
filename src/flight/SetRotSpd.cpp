/*
 * Hands the spin limit to the body on the same node once, at start, so a later change of the field
 * does nothing until onStart runs again; no body means only a warning.
 */
#include "flight/SetRotSpd.h"

#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

void SetRotSpd::onStart() {
    RigidBody* rb = node().GetComponent<RigidBody>();
    if (!rb) {
        Log::Warning(Str() << "SetRotSpd on '" << node().Path() << "': no RigidBody on its node");
        return;
    }
    rb->SetMaxAngularVelocity(maxRotSpd);
}

void SetRotSpd::Reflect(Reflection<SetRotSpd>& r) {
    ALOFT_FIELD(r, maxRotSpd);
}

ALOFT_COMPONENT(SetRotSpd)

}  // namespace aloft
