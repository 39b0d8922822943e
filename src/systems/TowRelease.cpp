/*
 * Watches the joint between the rope's front segment and the aircraft, and destroys it on a key
 * press or when the line pulls from too far behind the nose. Each late frame looks for the joint
 * until it is found, then measures climb, line angle and force from it. Release sets the flag that
 * stops this work for good.
 */
#include "systems/TowRelease.h"

#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "systems/Rope.h"

namespace aloft {

void TowRelease::onStart() {
    if (!rope) rope = node().GetComponent<Rope>();
    // The rope builds its segments in its own onStart, which may come after this one.
}

void TowRelease::Release() {
    if (released) return;
    released = true;
    if (hookJoint_) scene().Destroy(*hookJoint_);
    hookJoint_ = nullptr;
    Log::Info(Str() << "TowRelease on '" << node().Path() << "': line released");
}

void TowRelease::onLateFrame() {
    if (released || !rope || !rope->anchor_A) return;
    // Retried every late frame until the front segment and its joint exist. The aircraft's height
    // at that moment becomes the zero of the climb.
    if (!hookJoint_) {
        SceneNode* front = rope->node().FindChild("Seg_0");
        if (!front) return;
        for (SpringJoint* j : front->GetComponents<SpringJoint>())
            if (j->connectedBody == rope->anchor_A) hookJoint_ = j;
        if (!hookJoint_) return;
        startHeight_ = rope->anchor_A->node().position().y;
    }
    const SceneNode& aircraft = rope->anchor_A->node();
    // Latches: sinking again does not disarm it. Starting at 120 m with backReleaseHeight 50, it
    // arms at 170 m.
    if (aircraft.position().y - startHeight_ >= backReleaseHeight) armed_ = true;
    const SceneNode& front = hookJoint_->node();
    const Vec3 hook = front.position() + front.rotation() * hookJoint_->anchor;
    // Measured from the hook point to the segment's position: 0 is a line straight ahead, 180 one
    // straight behind.
    lineAngle_ = Vec3::Angle(aircraft.forward(), front.position() - hook);
    lineForce_ = hookJoint_->currentForce();
    const bool key = !releaseKey.empty() && scene().input().GetKeyDown(releaseKey);
    if (key || (armed_ && lineAngle_ > backReleaseAngle)) Release();
}

void TowRelease::Reflect(Reflection<TowRelease>& r) {
    ALOFT_FIELD(r, rope);
    ALOFT_FIELD(r, releaseKey);
    ALOFT_FIELD(r, backReleaseAngle).Range(0, 180);
    ALOFT_FIELD(r, backReleaseHeight).Range(0.0, 100000.0);
    ALOFT_FIELD(r, released);
    ALOFT_OPERATION(r, Release);
    ALOFT_STATE(r, hookJoint);
    ALOFT_STATE(r, lineAngle);
    ALOFT_STATE(r, lineForce);
    ALOFT_STATE(r, startHeight);
    ALOFT_STATE(r, armed);
}

ALOFT_COMPONENT(TowRelease)

}  // namespace aloft
