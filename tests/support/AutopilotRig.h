#pragma once

#include <array>

#include "ai/AIPlane.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"

namespace aloft::test {

// A fuselage with four servo-driven surfaces and an autopilot flying them (ailerons left and
// right, elevator, rudder), aiming at a rotation; the fuselage's pose is the test's to set.
struct AutopilotRig {
    SceneNode& body;
    std::array<SimpleServo2*, 4> servos;
    AIPlane& ai;
};

inline AutopilotRig MakeAutopilotRig(Scene& s) {
    SceneNode& body = s.CreateNode("Fuselage");
    std::array<SimpleServo2*, 4> servos{};
    for (SimpleServo2*& servo : servos)
        servo = &s.CreateNode("Surface", &body).AddComponent<SimpleServo2>();
    AIPlane& ai = s.CreateNode("Pilot").AddComponent<AIPlane>();
    ai.fuselage = &body;
    ai.al = servos[0];
    ai.ar = servos[1];
    ai.ele = servos[2];
    ai.rud = servos[3];
    ai.targetType = AIPlane::TargetType::rotation;
    return {body, servos, ai};
}

}  // namespace aloft::test
