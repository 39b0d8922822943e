#pragma once

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;

// Moves a control surface kinematically: every frame the node goes back to the pose it had at
// start and is turned about a hinge line by a smoothed deflection (left-hand rule about the
// hinge direction). Can mix a second channel into the first, or follow an AI command instead.
// Without a started InputManager the channels read 0; a channel outside 1..6 throws, as
// InputManager::GetChannel does (the autopilot's command reads none). The hinge point comes from
// the mesh on the node; without one it warns once and keeps pivotOffset as authored (a local
// point).
class SimpleServo2 : public Component {
public:
    int channel = 1;
    bool reverse = false;  // negates throwRange once at start
    int throwRange = 30;   // degrees of deflection per unit of command
    float offset = 0.0f;   // deflection in degrees at command 0
    // Share of the remaining way covered per frame (so the lag depends on the frame rate);
    // clamped to 0..1 at start.
    float servoSpd = 0.2f;
    Vec3 axis = Vec3::Right();  // hinge direction, node-local
    // Authored: per-axis factor on the far corner of the mesh bounds. At start: the hinge point,
    // node-local.
    Vec3 pivotOffset = Vec3::Forward();
    bool useMix = false;
    bool reverseMix = false;  // with useMix, subtract the second channel
    int channel_Mix = 4;
    float mixGain_1 = 1.0f;
    float mixGain_2 = 1.0f;
    int mixDir = 1;        // -1 from start when useMix and reverseMix
    float inputAI = 0.0f;  // the autopilot's command, -1..1
    bool useAIInput = false;

    void onStart() override;
    void onFrame() override;

    float rot() const { return rot_; }  // current smoothed deflection, degrees

    static void Reflect(Reflection<SimpleServo2>& r);

private:
    float Command() const;

    Handle<SceneNode> t_;
    float rot_ = 0.0f;
    float a_ = 0.0f;  // weight of the target
    float b_ = 0.0f;  // weight of the previous deflection
    Vec3 start_Rot_;  // rest pose, local Euler angles
    Vec3 start_Pos_;  // rest pose, local position
};

}  // namespace aloft
