#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Rope;
class SpringJoint;

// The tow hook's release: lets the rope on its node go from the aircraft (the rope's anchor_A)
// by breaking the front segment's joint to it. It lets go
// - when the pilot presses releaseKey,
// - or when the line pulls from more than backReleaseAngle off the aircraft's nose (a winch
//   hook's back release: at the top of the climb the line pulls from below and behind), once the
//   aircraft has climbed backReleaseHeight above where it started: on the ground before the
//   launch the line can loop back under an aircraft that rolled over it, and the first pull then
//   comes from behind.
// Once released the line stays off.
class TowRelease : public Component {
public:
    Handle<Rope> rope;                // none: the Rope on this node
    std::string releaseKey = "T";     // "" for none
    float backReleaseAngle = 100.0f;  // degrees between the nose and the line; 180: never
    float backReleaseHeight = 0.0f;   // metres climbed before the back release acts
    bool released = false;

    // Lets the line go now (a HUD button, a timeline).
    void Release();

    void onStart() override;
    void onLateFrame() override;

    float lineAngle() const { return lineAngle_; }  // degrees, last frame
    float lineForce() const { return lineForce_; }  // N, last frame

    static void Reflect(Reflection<TowRelease>& r);

private:
    Handle<SpringJoint> hookJoint_;  // Seg_0's joint to anchor_A
    float lineAngle_ = 0.0f;
    float lineForce_ = 0.0f;
    float startHeight_ = 0.0f;  // the aircraft's height when the hook was found
    bool armed_ = false;        // has climbed backReleaseHeight
};

}  // namespace aloft
