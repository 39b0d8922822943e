#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SpringJoint;

// Works a winch: every frame sets the maximum distance of the spring joint on its own node
// (authored, connected to the body at the other end of the line) to offset + maxDist times a
// smoothed command from an input channel, so the pilot pays the line out and reels it in.
// The command is (channel + 1) / 2, unclamped, so a tilt channel beyond +-1 goes past the
// range. A negative maxDist makes full command the short end: a line that starts paid out (the
// filter starts at 0) and is reeled in as the channel rises. A LineRenderer on the node, if
// any, is kept drawn between the joint's two anchors.
class RopeServo : public Component {
public:
    static constexpr float lpGain_0 = 0.7f;  // weight of the previous filtered command
    static constexpr float lpGain_1 = 0.3f;  // weight of the new command

    int channel = 3;
    bool reverse = false;      // command 1 - x
    int offset = 0;            // metres of line at command 0
    float minDist = 0.0f;      // metres, set on the joint once at start
    float maxDist = 1.0f;      // metres of extra line at full command
    int spring = 500000;       // N/m
    float damp = 0.00001f;     // damper per unit of stiffness: the joint's damper is damp x spring
    Handle<SpringJoint> rope;  // the spring joint on this node, found at start
    float lpInput = 0.0f;      // filtered command, 0..1 for channels in -1..1

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<RopeServo>& r);
};

}  // namespace aloft
