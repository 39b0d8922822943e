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
    if (useMix)
        v = std::clamp(
            InputManager::ReadChannel(channel_Mix) * mixGain_2 * static_cast<float>(mixDir) +
                v * mixGain_1,
            -1.0f, 1.0f);
    return v;
}

void SimpleServo2::onFrame() {
    const float v = Command();
    rot_ = rot_ * b_ + a_ * (offset + v * static_cast<float>(throwRange));
    SceneNode& n = node();
    // From the rest pose every frame, so deflections never pile up.
    n.SetLocalEulerAngles(start_Rot_);
    n.SetLocalPosition(start_Pos_);
    const Vec3 hingePoint = n.TransformPoint(pivotOffset);
    const Vec3 hingeDirection = n.TransformDirection(axis);
    RotateAround(n, hingePoint, hingeDirection, rot_);
}

void SimpleServo2::Reflect(Reflection<SimpleServo2>& r) {
    r.Field("channel", &SimpleServo2::channel)
        .Field("reverse", &SimpleServo2::reverse)
        .Field("throwRange", &SimpleServo2::throwRange)
        .Field("offset", &SimpleServo2::offset)
        .Field("servoSpd", &SimpleServo2::servoSpd)
        .Field("axis", &SimpleServo2::axis)
        .Field("pivotOffset", &SimpleServo2::pivotOffset)
        .Field("useMix", &SimpleServo2::useMix)
        .Field("reverseMix", &SimpleServo2::reverseMix)
        .Field("channel_Mix", &SimpleServo2::channel_Mix)
        .Field("mixGain_1", &SimpleServo2::mixGain_1)
        .Field("mixGain_2", &SimpleServo2::mixGain_2)
        .Field("mixDir", &SimpleServo2::mixDir)
        .Field("inputAI", &SimpleServo2::inputAI)
        .Field("useAIInput", &SimpleServo2::useAIInput)
        .State("t", &SimpleServo2::t_)
        .State("rot", &SimpleServo2::rot_)
        .State("a", &SimpleServo2::a_)
        .State("b", &SimpleServo2::b_)
        .State("start_Rot", &SimpleServo2::start_Rot_)
        .State("start_Pos", &SimpleServo2::start_Pos_);
}

ALOFT_COMPONENT(SimpleServo2)

}  // namespace aloft
