#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;
class SpringJoint;

// A launch winch run as a winch driver runs one: the pilot's command on `channel` is the drum's
// power, and the drum winds its line in at up to `lineSpeed_Max` while the pull stays under
// `tension_Max` (at full power), paying line out when the load would pull harder. The pull eases
// off as the towed aircraft's airspeed rises from `airspeed_Safe` to `airspeed_Max`, so the
// launch never overspeeds it. A slack line (the aircraft rolled towards the winch, the line
// lying in loops) is wound in at `takeUpSpeed` until it pulls with `takeUpTension`, as a driver
// takes up the slack before "all out": a loop wound in fast whips its end into the hook. So the
// launch starts smoothly whenever the power comes on.
//
// The line is the spring joint on this node, connected to the line's far end; the drum sets its
// maximum distance (the line out, from the length it is authored with down to
// `lineLength_Min`), and its stiffness and damper are the line's stretch. A LineRenderer on the
// node, if any, is kept drawn along it. Power 0 lets the drum run free: the line pays out as far
// as it is pulled, with no pull of its own.
class Winch : public Component {
public:
    int channel = 6;              // the pilot's power: -1 off .. +1 full
    Handle<RigidBody> towed;      // the aircraft on the line; none: no airspeed limit
    float lineSpeed_Max = 15.0f;  // m/s wound in at full power, unloaded
    float tension_Max = 20.0f;    // N of pull at full power
    float airspeed_Safe = 15.0f;  // m/s of the towed aircraft up to which the pull is whole
    float airspeed_Max = 19.0f;   // m/s at which the pull has eased off to none
    float takeUpSpeed = 3.0f;     // m/s the slack is wound in at, so it comes taut gently
    float takeUpTension = 3.0f;   // N of pull from which the line counts as taut
    float lineLength_Min = 5.0f;  // m of line that always stay out
    float spring = 4.0f;          // N/m: the line's stretch
    float damper = 1.0f;          // N per m/s of stretching
    Handle<SpringJoint> line;     // the spring joint on this node, found at start

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    float power() const { return power_; }          // 0..1
    float lineOut() const { return lineOut_; }      // m
    float lineSpeed() const { return lineSpeed_; }  // m/s wound in (negative: paid out)
    float tension() const { return tension_; }      // N, the line's pull by its stretch
    float pullLimit() const { return pullLimit_; }  // N the drum allows now

    static void Reflect(Reflection<Winch>& r);

private:
    float Distance() const;  // m from the drum to the line's end

    float power_ = 0.0f;
    float lineOut_ = 0.0f;
    float lineLength_ = 0.0f;  // m: all the line there is, as authored
    float lineSpeed_ = 0.0f;
    float tension_ = 0.0f;
    float pullLimit_ = 0.0f;
};

}  // namespace aloft
