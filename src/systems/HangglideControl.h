#pragma once

#include <string>

#include "platform/core/Vec3.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "views/LowPassFilter.h"

namespace aloft {

template <typename T>
class Reflection;

// Weight shift: every frame the inputs are read and eased into a push; every physics step the
// pilot's body is pushed by it sideways (roll) and fore and aft (pitch) in its own frame, and
// the A-frame gets the opposite push at the pilot's position, so the pair moves the pilot
// against the glider without pushing the whole craft. The moved weight shifts the centre of
// mass and the wing does the rest.
//
// Inputs: the named input axes inputKey_Pitch and inputKey_Roll; an axis left empty reads the
// channel named by channel_Pitch or channel_Roll through the InputManager instead (the phone's
// tilt). While a joystick flies the pilot (a transmitter, Input::joysticks()) the channels are
// read instead of the axes too, pitch turned round so that the stick pushed away pushes the bar
// out as the axis's + does. A channel text that is not 1..6 warns once at start and reads 0.
// Without a pilot or an A-frame nothing is pushed.
class HangglideControl : public Component {
public:
    LowPassFilter lpPitch;
    LowPassFilter lpRoll;
    Handle<SpringJoint> sj1;  // the strap; the scene's, nothing here reads it
    Handle<RigidBody> pilot;
    Handle<RigidBody> aFrame;
    float gain_Pitch = 1.0f;          // N per unit of pitch input; + pushes the pilot forward
    float gain_Roll = 1.0f;           // N per unit of roll input; + pushes the pilot right
    bool reverse_Pitch = false;       // negates gain_Pitch once at start
    bool reverse_Roll = false;        // negates gain_Roll once at start
    std::string channel_Pitch = "2";  // read when inputKey_Pitch is empty
    std::string channel_Roll = "1";   // read when inputKey_Roll is empty
    std::string inputKey_Pitch;       // input axis name
    std::string inputKey_Roll;
    Vec3 ancOffset;  // unused
    // Writes the local push to the log every frame (a line a frame, so off unless asked for).
    bool logPush = false;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    Vec3 push() const { return push_; }  // N, the last local push (roll, 0, pitch)

    static void Reflect(Reflection<HangglideControl>& r);

private:
    float ReadInput(const std::string& axis, int channel, float joystickSign) const;

    int pitchChannel_ = 0;  // 0: none
    int rollChannel_ = 0;
    Vec3 push_;
};

}  // namespace aloft
