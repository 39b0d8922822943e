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
// more than `tearDistance` from where it sat on the tagged body at the start). The wreck is then
// held where it hit (its bodies turn kinematic) until the restart. An aircraft that comes to rest
// on the ground has landed. Both are shown in `message` and announced to the run's record; after a
// crash the flight restarts by itself `restartDelay` seconds later, and `restartKey` restarts at
// any time.
class CrashMonitor : public Component {
public:
    enum class FlightState : int { Flying = 0, Landed = 1, Crashed = 2 };

    std::string targetTag = AircraftTags::player;
    float crashSpeed = 8.0f;     // m/s that ground contacts take away within one step
    float tearDistance = 0.25f;  // metres a part may move from its place on the airframe
    float restartDelay = 4.0f;   // seconds from a crash to the restart; 0 or less: only the key
    float restSpeed = 0.5f;      // m/s under which an aircraft touching the ground is at rest
    float restSeconds = 2.0f;    // at rest this long on the ground: landed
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
    struct Part {
        Handle<RigidBody> body;
        Vec3 offset;  // position in the tagged body's frame at the start
    };
    void Gather();
    void Crash(std::string cause);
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
