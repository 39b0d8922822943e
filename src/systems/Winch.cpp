/*
 * Runs the drum by rewriting the spring joint's maximum distance on every physics step. A step
 * turns the channel into power, cuts the allowed pull by airspeed, and picks a line length that
 * respects both the winding speed and that pull. The resulting stretch gives the tension, which
 * the next step reads to choose between take-up and full speed. The frame callback only draws the
 * line.
 */
#include "systems/Winch.h"

#include <algorithm>

#include "atmosphere/Wind.h"
#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Without a node the anchor is taken as a world point already, which is how a joint with no
// connected body is handled.
Vec3 WorldAnchor(const SceneNode* n, Vec3 local) {
    return n ? n->position() + n->rotation() * local : local;
}

}  // namespace

void Winch::onStart() {
    line = node().GetComponent<SpringJoint>();
    SpringJoint* joint = line.get();
    if (!joint) {
        Log::Warning(Str() << "Winch on '" << node().Path()
                           << "': no SpringJoint on its node; it winds nothing");
        // With line left empty, the physics step and the frame callback return early, and no
        // telemetry is registered.
        return;
    }
    joint->spring = spring;
    joint->damper = damper;
    joint->minDistance = 0.0f;
    // The authored maximum is the whole line. Raising it to lineLength_Min keeps the bounds of the
    // later clamp in order.
    lineLength_ = std::max(joint->maxDistance, lineLength_Min);
    lineOut_ = lineLength_;
    joint->maxDistance = lineOut_;
    scene().telemetry().Add("winch_tension", *this, [this](const SceneNode&) { return tension_; });
    scene().telemetry().Add("winch_line_speed", *this,
                            [this](const SceneNode&) { return lineSpeed_; });
}

float Winch::Distance() const {
    const SpringJoint* joint = line.get();
    if (!joint) return 0.0f;
    const RigidBody* end = joint->connectedBody.get();
    return Vec3::Distance(WorldAnchor(&node(), joint->anchor),
                          WorldAnchor(end ? &end->node() : nullptr, joint->connectedAnchor));
}

void Winch::onPhysicsStep() {
    SpringJoint* joint = line.get();
    if (!joint) return;
    const float dt = scene().time().fixedDeltaTime;
    // Maps the channel's -1..1 to 0..1, so a centred stick at 0 already gives half power.
    power_ = std::clamp((InputManager::ReadChannel(channel) + 1.0f) * 0.5f, 0.0f, 1.0f);

    // The driver eases off as the aircraft speeds up past its safe towing speed.
    float ease = 1.0f;
    if (const RigidBody* aircraft = towed.get()) {
        const float airspeed = (aircraft->velocity() - Wind::globalWind).Length();
        // The floor avoids a division by zero when both airspeeds are equal. With the defaults, 17
        // m/s gives (19 - 17) / 4 = 0.5, half the pull.
        const float band = std::max(airspeed_Max - airspeed_Safe, 0.01f);
        ease = std::clamp((airspeed_Max - airspeed) / band, 0.0f, 1.0f);
    }
    pullLimit_ = power_ * tension_Max * ease;

    // Wound in at the power's speed, but never shorter than the pull allows: a drum that would
    // stretch the line past the limit pays out instead. A slack line is simply taken up.
    const float d = Distance();
    const float k = std::max(spring, 1e-3f);
    const float before = lineOut_;
    // tension_ still holds the previous step's value here, since it is updated further down.
    const float speed = tension_ >= takeUpTension ? lineSpeed_Max : takeUpSpeed;
    // The second term is the length at which the stretch just gives the allowed pull. With 20 N
    // and 4 N/m that is 5 m, so at a distance of 100 m the drum stops winding at 95 m. At power 0
    // it equals the distance, and the line runs out without tension.
    float out = std::max(lineOut_ - power_ * speed * dt, d - pullLimit_ / k);
    // Once the whole line is out the drum cannot yield any more, and the tension can then rise
    // above pullLimit_.
    lineOut_ = std::clamp(out, lineLength_Min, lineLength_);
    lineSpeed_ = dt > 0.0f ? (before - lineOut_) / dt : 0.0f;
    tension_ = std::max(d - lineOut_, 0.0f) * spring;
    joint->maxDistance = lineOut_;
}

void Winch::onFrame() {
    const SpringJoint* joint = line.get();
    if (!joint) return;
    if (auto* drawn = node().GetComponent<LineRenderer>()) {
        const RigidBody* end = joint->connectedBody.get();
        drawn->useWorldSpace = true;
        drawn->positions = {WorldAnchor(&node(), joint->anchor),
                            WorldAnchor(end ? &end->node() : nullptr, joint->connectedAnchor)};
    }
}

void Winch::Reflect(Reflection<Winch>& r) {
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, towed);
    ALOFT_FIELD(r, lineSpeed_Max).Range(0.0, 100.0);
    ALOFT_FIELD(r, tension_Max).Range(0.0, 100000.0);
    ALOFT_FIELD(r, airspeed_Safe).Range(0.0, 1000.0);
    ALOFT_FIELD(r, airspeed_Max).Range(0.0, 1000.0);
    ALOFT_FIELD(r, takeUpSpeed).Range(0.0, 100.0);
    ALOFT_FIELD(r, takeUpTension).Range(0.0, 100000.0);
    ALOFT_FIELD(r, lineLength_Min).Range(0.01, 100000.0);
    ALOFT_FIELD(r, spring).Range(0.0, 10000000.0);
    ALOFT_FIELD(r, damper).Range(0.0, 10000000.0);
    ALOFT_COMPUTED(r, line);
    ALOFT_STATE(r, power);
    ALOFT_STATE(r, lineOut);
    ALOFT_STATE(r, lineSpeed);
    ALOFT_STATE(r, tension);
    ALOFT_STATE(r, pullLimit);
}

ALOFT_COMPONENT(Winch)

}  // namespace aloft
