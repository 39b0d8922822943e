#pragma once

#include <string>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;
class SceneNode;
class Text;

// Watches the player's aircraft for a crash, says so, and flies again.
//
// The aircraft is every body under the root of the object tagged `targetTag`. A crash is a
// hard ground contact (the static colliders' contacts take more than `crashSpeed` from the
// aircraft in one step, and its velocity changes by as much) or the airframe torn apart (a part
// more than `tearDistance` from where its joint holds it: a welded part from its place on the
// body it is welded to, a hinged one, which may swing, from its pivot; a part without a joint
// from its place on the tagged body). The wreck is then held where it hit (its bodies turn
// kinematic) until the restart. An aircraft that comes to rest on the ground has landed, unless
// it lies on its back or side (the tagged body's up more than `restTilt` from the vertical): that
// is a crash. Both are shown in `message` and announced to the run's record; after a crash the
// flight restarts by itself `restartDelay` seconds later, and `restartKey` restarts at any time.
class CrashMonitor : public Component {
public:
    enum class FlightState : int { Flying = 0, Landed = 1, Crashed = 2 };

    std::string targetTag = AircraftTags::player;
    float crashSpeed = 8.0f;     // m/s that ground contacts take away within one step
    float tearDistance = 0.25f;  // metres a part may move from its place on the airframe
    float restartDelay = 4.0f;   // seconds from a crash to the restart; 0 or less: only the key
    float restSpeed = 0.5f;      // m/s under which an aircraft touching the ground is at rest
    float restSeconds = 2.0f;    // at rest this long on the ground: landed
    float restTilt = 60.0f;      // degrees from upright beyond which coming to rest is a crash
    std::string restartKey = "Backspace";
    Handle<Text> message;  // the HUD line that tells what happened; none: nothing shown

    // Puts the aircraft back at its launch: the scene starts again from its file. Bound to the
    // restart key; a menu's "restart flight" calls the same.
    void RestartFlight();

    FlightState state() const { return state_; }
    const std::string& crashCause() const { return cause_; }

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    static void Reflect(Reflection<CrashMonitor>& r);

private:
    // A part is torn when `point` on it leaves `held`, its place on `frame`.
    struct Part {
        Handle<RigidBody> body;
        Handle<SceneNode> frame;  // what holds it: the connected body, else the tagged body
        Vec3 point;               // in the part's frame: its pivot, or its origin
        Vec3 held;                // in frame's frame, at the start
    };
    void Gather();
    void Crash(std::string cause);
    std::string RestingAttitude() const;  // "" upright, else how it lies
    void Show(const std::string& text);

    Handle<SceneNode> target_;
    std::vector<Part> parts_;
    float totalMass_ = 0.0f;
    FlightState state_ = FlightState::Flying;
    std::string cause_;
    double crashTime_ = 0.0;
    float hardestContact_ = 0.0f;  // m/s: the most the ground took in one step so far
    Vec3 lastVelocity_;            // m/s, mass-weighted mean of the parts, last step
    float restTime_ = 0.0f;        // seconds at rest while touching the ground
    float sinceContact_ = 1e9f;    // seconds since any part touched a static collider
    bool restartRequested_ = false;
    bool airborne_ = false;  // has been off the ground since the start
};

}  // namespace aloft
