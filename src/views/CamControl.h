#pragma once

#include <string>

#include "game/WorldShiftListener.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "views/LowPassFilter.h"

namespace aloft {

template <typename T>
class Reflection;
class Camera;
class FlightInfo;
class RigidBody;
class SceneNode;
class Text;

// The camera rig on the main camera's node: finds the watched aircraft, hands it to the map, and
// moves the camera in one of four views, remembered in the settings store under "Cam":
//   0 follow        behind the smoothed flight path, looking one second ahead
//   1 ground        an observer near the ground who turns to watch and jumps closer past changeDist
//   2 first person  on the pilot, along the smoothed line of sight; a swipe looks around
//   3 offset        on a circle round the aircraft, swung round by a swipe
// The views step in onPhysicsStep, in step with the bodies they watch. Without a target (a scene
// with no aircraft) the camera stays where the scene put it.
class CamControl : public Component, public WorldShiftListener {
public:
    static constexpr int numCams = 4;
    static constexpr float smoothVelStartSpd =
        2.0f;  // m/s below which the follow view stops turning
    static constexpr const char* cam_Key = "Cam";

    bool findAI = false;       // watch the first AI aircraft instead of the player's
    Handle<Camera> fpvCam;     // a second camera, switched off at every view change
    Handle<FlightInfo> fInfo;  // the panel that is handed the watched body; none: no panel
    // The watched body, shared by every rig; a reload's destroyed body reads as none.
    static Handle<RigidBody> targetRB;
    bool autoTarget = true;         // search in onLoad even when a target is set
    Vec3 offset{0.0f, 0.0f, 0.0f};  // world metres added to the follow view's position
    int viewDist = 10000;           // far clip, metres
    std::string keyCode_TglFreeLook =
        "Space";  // during a first-person swipe: restart the look from the present aim
    float lookDownOffset =
        0.0f;             // tips the first-person line of sight down (share of the pilot's up)
    float senseX = 0.1f;  // free look, degrees per unit of swipe per second, across
    float senseY = 0.1f;  // and up
    Vec3 groundPos{0.0f, 0.0f, 0.0f};  // ground view's home; x and z used
    float followDist = 20.0f;          // metres behind, follow view
    float velLowPassGain = 0.0f;       // share of a new velocity sample, clamped to 0..1 at load
    float posLowPassGain = 0.0f;       // share of a new position sample, clamped to 0..1 at load
    float changeDist = 100.0f;         // metres from the ground camera past which it jumps
    float oCDist = 0.0f;               // offset view: horizontal radius, metres
    float oCHeight = 0.0f;             // offset view: height above the aircraft, metres
    Vec3 fpvCamOffset{0.0f, 0.58f, -0.273f};  // first-person eye in the pilot's frame, metres
    // Cycles the views, as the HUD button does; except during a first-person swipe, where the
    // same key (Space for both) restarts the free look instead. "" for none.
    std::string keyCode_ChangeCam = "Space";
    // Switches between watching the player's aircraft and the first AI aircraft. "" for none.
    std::string keyCode_WatchAI;
    Handle<Text> viewText;  // shows the present view's name ("View: Follow"); none: nothing shown
    float groundClearance = 1.5f;  // metres the follow and ground views keep above the ground
    // The ground view as a model pilot's station: the eye stands this high over the ground at
    // `groundPos`, and the lens narrows as the model goes away so that its size across (its span
    // or length, the larger) fills `zoomScreenShare` of the screen's height, within the fields
    // of view below. 0: a fixed 40 degrees.
    float eyeHeight = 1.5f;                // metres over the ground at the ground view's home
    float zoomScreenShare = 0.0f;          // share of the screen's height, 0..1; 0 for no zoom
    float zoomFovMin = 1.5f;               // degrees, the narrowest lens
    float zoomFovMax = 60.0f;              // degrees, the widest (a model close by)
    std::string camSettingsKey = cam_Key;  // settings key of the view; a scene may keep its own
    int startCam = 0;                      // the view while the key is not stored

    // Bound to the view button: the next view, 3 wraps to 0.
    void ChangeCam();
    // Stores `cam` and puts the camera into that view.
    void OnChangeCam();
    // Watches the first AI aircraft, or the player's again (the panel and the map follow).
    void WatchAI();
    int cam() const { return cam_; }
    // Metres across the watched aircraft (span or length, the larger), measured at load.
    float modelSize() const { return modelSize_; }
    SceneNode* pilotNode() const { return pilotNode_.get(); }

    void onLoad() override;
    void onPhysicsStep() override;
    void onFrame() override;
    // The smoothed position and the ground view's home move with the world under a floating
    // origin, so the camera does not sweep a kilometre to catch up after a shift.
    void OnWorldShift(Vec3 shift) override;

    static void Reflect(Reflection<CamControl>& r);

private:
    void FollowCam();
    void GroundCam();
    void FPV();
    void OffsetCam();
    void FindTarget();
    void FindPilot();
    void ShowViewName();
    SceneNode* EyeNode() const;
    float GroundHeight(Vec3 at) const;
    void MeasureModel();
    float GroundFov() const;

    Handle<SceneNode> targetNode_;
    Handle<SceneNode> pilotNode_;  // none: the first-person eye is the body's centre
    Vec3 velLowPass_{0.0f, 0.0f, 0.0f};
    Vec3 posLowPass_{0.0f, 0.0f, 0.0f};
    Vec3 groundCamPos_{0.0f, 0.0f, 0.0f};
    Vec2 mouseIn_{0.0f, 0.0f};  // free-look degrees: x pitch, y yaw
    Handle<Camera> mainCam_;
    float a_ = 0.0f, b_ = 0.0f;    // velocity smoothing weights
    float a1_ = 0.0f, b1_ = 0.0f;  // position smoothing weights
    int cam_ = 0;
    LowPassFilterVct3 lp_PilotDir_;
    float deg_ = 0.0f;  // offset view: radians round the circle
    float modelSize_ = 0.0f;
};

}  // namespace aloft
