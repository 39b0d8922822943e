/*
 * Feeds an input channel to a hinge joint as its spring's target angle. onStart takes a working
 * copy of the hinge's spring and puts the authored strength and damper in it; onFrame changes only
 * the target and writes the whole copy back.
 */
#include "systems/SimpleServo.h"

#include "input/InputManager.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {}  // namespace

void SimpleServo::onStart() {
    if (reverse) throwRange = -throwRange;
    hj_ = node().GetComponent<HingeJoint>();
    HingeJoint* hinge = hj_.get();
    if (!hinge) return;
    hinge->useSpring = true;
    sj_ = hinge->spring;
    sj_.spring = static_cast<float>(spring);
    sj_.damper = damp;
}

void SimpleServo::onFrame() {
    HingeJoint* hinge = hj_.get();
    if (!hinge) return;
    const float v = InputManager::ReadChannel(channel);
    // With offset 5 and throwRange 30, a channel at -0.5 gives 5 - 15 = -10 degrees.
    sj_.targetPosition = static_cast<float>(offset) + v * static_cast<float>(throwRange);
    hinge->spring = sj_;
}

void SimpleServo::Reflect(Reflection<SimpleServo>& r) {
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, throwRange);
    ALOFT_FIELD(r, offset);
    ALOFT_FIELD(r, spring);
    ALOFT_FIELD(r, damp);
    ALOFT_STATE(r, hj);
    ALOFT_STATE(r, sj);
}

ALOFT_COMPONENT(SimpleServo)

}  // namespace aloft
