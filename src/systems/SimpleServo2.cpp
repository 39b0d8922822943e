/*
 * Poses a control surface directly, without physics, from one or two channels or an AI command.
 * onStart records the rest pose and turns the authored settings into filter weights and a hinge
 * point. Each frame Command gives the demand, rot_ moves part of the way towards it, and the node
 * is set back to rest and turned by rot_ about the hinge line.
 */
#include "systems/SimpleServo2.h"

#include <algorithm>

#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Quat.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Turns the node about the world line through `point` along `direction`, carrying its position
// round the line as well as its rotation.
void RotateAround(SceneNode& node, Vec3 point, Vec3 direction, float degrees) {
    const Quat turn = Quat::AngleAxis(degrees, direction);
    node.SetPositionAndRotation(point + turn * (node.position() - point), turn * node.rotation());
}

}  // namespace

void SimpleServo2::onStart() {
    if (reverse) throwRange = -throwRange;
    t_ = &node();
    servoSpd = std::clamp(servoSpd, 0.0f, 1.0f);
    a_ = servoSpd;
    b_ = 1.0f - servoSpd;
    if (useMix && reverseMix) mixDir = -1;
    // Overwrites the authored factor with a point, so it must run once only. A bounds corner of
    // (2, 0.1, 0.3) with the factor (0, 0, 1) gives the hinge point (0, 0, 0.3).
    if (const Mesh* mesh = MeshRenderer::MeshOf(node()))
        pivotOffset = Vec3::Scale(mesh->bounds().max(), pivotOffset);
    else
        Log::Warning(
            Str() << "SimpleServo2 on '" << node().Path()
                  << "': no mesh on its node; the hinge point stays pivotOffset as authored");
    start_Rot_ = node().localEulerAngles();
    start_Pos_ = node().localPosition();
}

// Mixing clamps; a single channel passes as it comes (a tilt channel may exceed 1).
float SimpleServo2::Command() const {
    if (useAIInput) return std::clamp(inputAI, -1.0f, 1.0f);
    float v = InputManager::ReadChannel(channel);
    // With gains of 1, channels at 0.8 and 0.6 add to 1.4 and clamp to 1; with mixDir -1 they give
    // 0.2.
    if (useMix)
        v = std::clamp(
            InputManager::ReadChannel(channel_Mix) * mixGain_2 * static_cast<float>(mixDir) +
                v * mixGain_1,
            -1.0f, 1.0f);
    return v;
}

void SimpleServo2::onFrame() {
    const float v = Command();
    // a_ and b_ sum to 1, so rot_ settles on the demand. With servoSpd 0.2 and a demand of 30
    // degrees it goes 0, 6, 10.8, 14.64.
    rot_ = rot_ * b_ + a_ * (offset + v * static_cast<float>(throwRange));
    SceneNode& n = node();
    // From the rest pose every frame, so deflections never pile up.
    n.SetLocalEulerAngles(start_Rot_);
    n.SetLocalPosition(start_Pos_);
    // The hinge line is taken to world space only after the rest pose is back; taken earlier, it
    // would carry the last frame's deflection.
    const Vec3 hingePoint = n.TransformPoint(pivotOffset);
    const Vec3 hingeDirection = n.TransformDirection(axis);
    RotateAround(n, hingePoint, hingeDirection, rot_);
}

void SimpleServo2::Reflect(Reflection<SimpleServo2>& r) {
    ALOFT_FIELD(r, channel).Range(1, 6);
    ALOFT_FIELD(r, reverse);
    ALOFT_FIELD(r, throwRange);
    ALOFT_FIELD(r, offset);
    ALOFT_FIELD(r, servoSpd);
    ALOFT_FIELD(r, axis);
    ALOFT_FIELD(r, pivotOffset);
    ALOFT_FIELD(r, useMix);
    ALOFT_FIELD(r, reverseMix);
    ALOFT_FIELD(r, channel_Mix).Range(1, 6);
    ALOFT_FIELD(r, mixGain_1);
    ALOFT_FIELD(r, mixGain_2);
    ALOFT_FIELD(r, mixDir);
    ALOFT_FIELD(r, inputAI);
    ALOFT_FIELD(r, useAIInput);
    ALOFT_STATE(r, t);
    ALOFT_STATE(r, rot);
    ALOFT_STATE(r, a);
    ALOFT_STATE(r, b);
    ALOFT_STATE(r, start_Rot);
    ALOFT_STATE(r, start_Pos);
}

ALOFT_COMPONENT(SimpleServo2)

}  // namespace aloft
