#pragma once

#include <string>

#include "platform/core/Vec3.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;

// Follows a tagged object from behind and above and looks at it: a stand-in chase view on the
// camera's node until the game has its own camera rig.
//
// Each late frame (after the physics has moved the target) the camera moves towards
//   target position - horizontal forward * distance + world up * height
// by the share 1 - exp(-smoothing * dt) of the remaining way, then turns to face the target.
// dt is the scaled frame time: the view lags by the same game-time amount at any time scale,
// and holds still while the game is paused. The exponential share makes the approach the same
// at any frame rate. On the first frame with a target the camera jumps to its place, so the
// view never sweeps in from wherever the scene put the camera.
// The horizontal forward is the target's forward with its vertical part removed; while the
// target points straight up or down the last heading is kept. The camera never goes lower than
// `groundClearance` above the ground under it (the terrain, or height 0 beyond every tile), and
// it rises until the ground no longer hides the target, so it never looks out from inside a
// hill at the sky nor at the back of a hill.
class ChaseCamera : public Component {
public:
    std::string targetTag = AircraftTags::player;
    float distance = 8.0f;   // metres behind the target
    float height = 2.0f;     // metres above it
    float smoothing = 3.0f;  // per second; 0 or less: no lag, the camera keeps its place exactly
    float groundClearance = 1.5f;  // metres above the ground the camera keeps at least

    void onStart() override;
    void onLateFrame() override;

    static void Reflect(Reflection<ChaseCamera>& r);

private:
    Vec3 Goal(const SceneNode& target);
    float GroundHeight(Vec3 at) const;
    float KeepInSight(Vec3 camera, Vec3 target) const;

    Handle<SceneNode> target_;        // found by tag at start; none when the tag matched nothing
    Vec3 heading_ = Vec3::Forward();  // last horizontal forward of the target
    bool placed_ = false;             // has jumped to its first place
};

}  // namespace aloft
