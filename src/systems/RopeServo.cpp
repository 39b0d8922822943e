/*
 * Turns an input channel into the length limit of a winch line. onStart finds the joint on the
 * node and gives it its stiffness, damping and first length; onFrame then filters the command,
 * rewrites the maximum distance and redraws the line. The filtered command lpInput is what carries
 * over from one frame to the next.
 */
#include "systems/RopeServo.h"

#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Without a node the anchor is taken as a world position already, as for a joint connected to no
// body. The node's scale is not applied.
Vec3 WorldAnchor(const SceneNode* n, Vec3 local) {
    return n ? n->position() + n->rotation() * local : local;
}

}  // namespace

void RopeServo::onStart() {
    rope = node().GetComponent<SpringJoint>();
    if (!rope) {
        Log::Warning(Str() << "RopeServo on '" << node().Path()
                           << "': no SpringJoint on its node; it works nothing");
        return;
    }
    // With the defaults, 0.00001 x 500000 gives 5 N per m/s.
    rope->damper = damp * static_cast<float>(spring);
    rope->spring = static_cast<float>(spring);
    rope->minDistance = minDist;
    // The physics steps of the first frame come before its onFrame: without this they would
    // pull the line to whatever length the joint was authored with.
    rope->maxDistance = static_cast<float>(offset) + maxDist * lpInput;
}

void RopeServo::onFrame() {
    float x = (InputManager::ReadChannel(channel) + 1.0f) * 0.5f;
    if (reverse) x = 1.0f - x;
    // From 0 at full command this gives 0.3, 0.51, 0.657. It steps once a frame, so the line
    // settles sooner at a higher frame rate.
    lpInput = x * lpGain_1 + lpInput * lpGain_0;
    if (!rope) return;
    rope->maxDistance = static_cast<float>(offset) + maxDist * lpInput;
    if (auto* line = node().GetComponent<LineRenderer>()) {
        const RigidBody* other = rope->connectedBody.get();
        line->useWorldSpace = true;
        line->positions = {WorldAnchor(&node(), rope->anchor),
                           WorldAnchor(other ? &other->node() : nullptr, rope->connectedAnchor)};
    }
}

void RopeServo::Reflect(Reflection<RopeServo>& r) {
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, offset).Range(0, 100000);
    ALOFT_FIELD(r, minDist).Range(0.0, 100000.0);
    ALOFT_FIELD(r, maxDist).Range(-100000.0, 100000.0);
    // The joint's damper is their product: at most 1e7 N·s/m.
    ALOFT_FIELD(r, spring).Range(0, 10000000);
    ALOFT_FIELD(r, damp).Range(0.0, 1.0);
    ALOFT_COMPUTED(r, rope);
    ALOFT_COMPUTED(r, lpInput);
}

ALOFT_COMPONENT(RopeServo)

}  // namespace aloft
