/*
 * Finds the aircraft to watch and drives the camera through four views of it. Loading resolves the
 * target, the pilot and the model's size, and restores the stored view; OnChangeCam then places
 * the camera, sets its lens and seeds the smoothing. From there each physics step runs the one
 * method of the current view, while the frame callback only handles key presses. The smoothed
 * position and velocity are shared between views, so a view change must seed them before the
 * follow view steps. WatchAI repeats the target search and everything derived from it.
 */
#include "views/CamControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/SwipeArea.h"
#include "instruments/FlightInfo.h"
#include "platform/core/DetMath.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"
#include "platform/settings/SettingsStore.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Text.h"
#include "views/MiniMap.h"

namespace aloft {

namespace {

constexpr const char* kPilotTagAndName = "Pilot";
constexpr float kPilotDirCoeff = 0.8f;
// A look direction shorter than this leaves the aim as it was.
constexpr float kMinLook = 1e-5f;
// The ground view is where a model pilot stands, so it carries the pilot's name; the first
// person view rides on the model.
constexpr const char* kViewNames[CamControl::numCams] = {"View: Follow", "View: Pilot",
                                                         "View: Onboard", "View: Orbit"};
constexpr float kGroundFov = 40.0f;
constexpr float kRadToDeg = 57.29578f;

// A point almost at the node gives no usable direction, so the node keeps its rotation.
void LookAt(SceneNode& node, Vec3 point, Vec3 up) {
    const Vec3 d = point - node.position();
    if (d.Length() > kMinLook) node.SetRotation(Quat::LookRotation(d, up));
}

// Depth-first in the sub-tree, the root included.
SceneNode* FindInTree(SceneNode& root, bool byTag) {
    // Tag and name are compared with the same word; byTag picks which one. An inactive node is no
    // match.
    if ((byTag ? root.tag() : root.name()) == kPilotTagAndName && root.activeInHierarchy())
        return &root;
    for (SceneNode* child : root.children())
        if (SceneNode* found = FindInTree(*child, byTag)) return found;
    return nullptr;
}

}  // namespace

Handle<RigidBody> CamControl::targetRB;
ALOFT_SHARED_STATIC(CamControlTargetRB, CamControl::targetRB, "CamControl::onLoad", Program)

void CamControl::onLoad() {
    // Must come before the first-person view steps, which filters its line of sight through this.
    lp_PilotDir_.Initialize(kPilotDirCoeff, Vec3::Zero());
    // First of the searches, because the panel, the map, the pilot and the model's size all depend
    // on its result.
    FindTarget();
    if (FlightInfo* panel = fInfo.get()) panel->rbObj = targetRB;
    MiniMap::target = targetNode_;
    SettingsStore& store = scene().settings();
    if (camSettingsKey.empty()) camSettingsKey = cam_Key;
    if (store.HasKey(camSettingsKey)) {
        // The stored number is used unchecked. One outside 0..3 matches no view, so the camera is
        // not moved and the label reads "View: none".
        cam_ = store.GetInt(camSettingsKey);
    } else {
        // A startCam outside 0..3 falls back to the follow view.
        cam_ = startCam >= 0 && startCam < numCams ? startCam : 0;
        store.SetInt(camSettingsKey, cam_);
    }
    mainCam_ = node().GetComponent<Camera>();
    groundCamPos_ = {groundPos.x, 0.0f, groundPos.z};
    velLowPassGain = std::clamp(velLowPassGain, 0.0f, 1.0f);
    a_ = velLowPassGain;
    // The two weights add up to 1, so the filter neither amplifies nor shrinks a steady input.
    // Gain 1 follows the raw samples; gain 0 never leaves the seed value.
    b_ = 1.0f - a_;
    posLowPassGain = std::clamp(posLowPassGain, 0.0f, 1.0f);
    a1_ = posLowPassGain;
    b1_ = 1.0f - a1_;
    zoomScreenShare = std::clamp(zoomScreenShare, 0.0f, 1.0f);
    zoomFovMin = std::clamp(zoomFovMin, 0.1f, 170.0f);
    // Relies on zoomFovMin having been clamped just above, so the range GroundFov clamps to is
    // never inverted.
    zoomFovMax = std::clamp(zoomFovMax, zoomFovMin, 170.0f);
    FindPilot();
    MeasureModel();
    if (Camera* c = mainCam_.get()) c->layerCullSpherical = true;
    // Last, since placing the camera uses the target, the pilot, the model's size and the camera
    // handle found above.
    OnChangeCam();
}

void CamControl::FindTarget() {
    // With autoTarget off, a body that is already set wins over any search.
    if (targetRB && !autoTarget) {
        targetNode_ = &targetRB->node();
        return;
    }
    if (findAI) {
        SceneNode* ai = FindAIAircraft(scene());
        // The AI search only fills an empty targetRB, whereas the player search below replaces it.
        // WatchAI therefore clears the handle before it searches.
        if (!targetRB && ai) targetRB = ai->GetComponent<RigidBody>();
    } else if (SceneNode* player = FindPlayerAircraft(scene())) {
        targetRB = player->GetComponent<RigidBody>();
    }
    targetNode_ = targetRB ? &targetRB->node() : nullptr;
    if (!targetNode_)
        Log::Warning(Str() << "CamControl on '" << node().Path() << "': no "
                           << (findAI ? AircraftTags::ai : AircraftTags::player)
                           << " aircraft with a RigidBody; the camera stays where it is");
}

// The pilot is looked for on the watched aircraft only (the tree under its topmost parent): a
// scene may hold other objects called "Pilot", such as the one carrying the InputManager.
void CamControl::FindPilot() {
    pilotNode_ = nullptr;
    SceneNode* aircraft = targetNode_.get();
    if (!aircraft) return;
    while (aircraft->parent()) aircraft = aircraft->parent();
    // A tag match anywhere in the tree beats a name match, even one nearer the root.
    SceneNode* pilot = FindInTree(*aircraft, true);
    if (!pilot) pilot = FindInTree(*aircraft, false);
    pilotNode_ = pilot;
}

// The extent of every shown mesh of the watched aircraft, in the target's own frame: across
// (x) is the span, along (z) the length.
void CamControl::MeasureModel() {
    // Stays 0 when there is no target or no shown mesh, which GroundFov takes as a sign not to
    // zoom.
    modelSize_ = 0.0f;
    SceneNode* target = targetNode_.get();
    if (!target) return;
    SceneNode* aircraft = target;
    while (aircraft->parent()) aircraft = aircraft->parent();
    // Starts as an inside-out box, so the first corner sets both ends.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    bool any = false;
    std::vector<SceneNode*> open{aircraft};
    while (!open.empty()) {
        SceneNode* n = open.back();
        open.pop_back();
        // Skips the whole branch, since the children are pushed only after this test.
        if (!n->activeInHierarchy()) continue;
        for (SceneNode* child : n->children()) open.push_back(child);
        const Mesh* mesh = MeshRenderer::MeshOf(*n);
        if (!mesh || mesh->vertices.empty()) continue;
        const Bounds b = mesh->bounds();
        // The three low bits of i choose max or min per axis: i = 5 (binary 101) takes max x, min
        // y, max z.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                              i & 4 ? b.max().z : b.min().z};
            // All eight corners are converted because a mesh may be turned against the target's
            // frame, where its own min and max corners no longer bound it.
            const Vec3 p = target->InverseTransformPoint(n->TransformPoint(corner));
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            any = true;
        }
    }
    // Height (y) is left out; only span and length count.
    if (any) modelSize_ = std::max(hi.x - lo.x, hi.z - lo.z);
}

// Narrow enough that the model fills its share of the screen's height, from the wide end when
// it is close by down to the narrowest lens far out.
float CamControl::GroundFov() const {
    const SceneNode* target = targetNode_.get();
    if (zoomScreenShare <= 0.0f || modelSize_ <= 0.0f || !target) return kGroundFov;
    const float d = Vec3::Distance(node().position(), target->position());
    // The view angle at which modelSize_ takes up zoomScreenShare of the height at distance d. A 2
    // m model at 50 m with a share of 0.1 gives 2 * atan(2 / 10), about 22.6 degrees. The floor on
    // d avoids a division by zero when the camera sits on the target.
    const float fov = 2.0f * dm::Atan(modelSize_ / (2.0f * std::max(d, 0.01f) * zoomScreenShare));
    return std::clamp(fov * kRadToDeg, zoomFovMin, zoomFovMax);
}

// Falls back to the target's node without a pilot, and is null only when both are missing.
SceneNode* CamControl::EyeNode() const {
    if (SceneNode* pilot = pilotNode_.get()) return pilot;
    return targetNode_.get();
}

void CamControl::ChangeCam() {
    cam_ = cam_ + 1 >= numCams ? 0 : cam_ + 1;
    OnChangeCam();
}

// Choosing the same view again is not without effect: it restarts the follow smoothing and puts
// the ground camera back at its home.
void CamControl::OnChangeCam() {
    scene().settings().SetInt(camSettingsKey.empty() ? cam_Key : camSettingsKey, cam_);
    float nearClip = 1.0f;
    float fov = 60.0f;
    SceneNode* parent = nullptr;
    SceneNode& self = node();
    SceneNode* target = targetNode_.get();
    if (target) {
        switch (cam_) {
            case 0:
                // Seeds the filters with the present pose, so the follow view does not drift in
                // from where it last stopped. The unit forward vector stands in for a velocity
                // until samples replace it.
                posLowPass_ = target->position();
                velLowPass_ = target->forward();
                self.SetPosition(posLowPass_ - velLowPass_ * followDist + offset);
                break;
            case 1:
                self.SetPosition(
                    {groundCamPos_.x,
                     std::max(groundCamPos_.y, GroundHeight(groundCamPos_) + eyeHeight),
                     groundCamPos_.z});
                // Must follow SetPosition, because the angle depends on the distance from the
                // camera's new place.
                fov = GroundFov();
                break;
            case 2: {
                SceneNode* eye = EyeNode();
                // Recorded so that the parent check after the switch finds the camera already
                // where it belongs and leaves it there.
                parent = eye;
                self.SetParent(eye, true);
                if (pilotNode_) {
                    // Local to the pilot, so it needs the SetParent call above to have been made.
                    self.SetLocalPosition(fpvCamOffset);
                } else if (RigidBody* body = targetRB.get()) {
                    // No pilot: the eye sits at the body's centre of mass.
                    self.SetPosition(body->worldCenterOfMass());
                }
                self.SetRotation(Quat::LookRotation(eye->forward(), eye->up()));
                // A closer near plane than the 1 m of the other views, because the model's own
                // parts are right around the eye.
                nearClip = 0.1f;
                break;
            }
            default:
                break;
        }
    }
    if (Camera* c = mainCam_.get()) c->cullingMask = 0xFFFFFFFFu;
    // The other views leave parent null, so switching away from first person takes the camera off
    // the aircraft.
    if (self.parent() != parent) self.SetParent(parent, true);
    if (Camera* second = fpvCam.get()) second->node().SetActive(false);
    ShowViewName();
    if (Camera* c = mainCam_.get()) {
        c->nearClipPlane = nearClip;
        c->farClipPlane = static_cast<float>(viewDist);
        c->fieldOfView = fov;
    }
}

void CamControl::onPhysicsStep() {
    // The view methods use both handles without checking them again.
    if (!targetRB || !targetNode_) return;
    switch (cam_) {
        case 0:
            FollowCam();
            break;
        case 1:
            GroundCam();
            break;
        case 2:
            FPV();
            break;
        case 3:
            OffsetCam();
            break;
        default:
            break;
    }
}

// Flips the kind of aircraft, searches, and flips back with a second search if nobody is found.
// The panel, map, pilot, size and label are then refreshed in either case.
void CamControl::WatchAI() {
    findAI = !findAI;
    // Without this, FindTarget would keep the old body in the AI search, or in both searches with
    // autoTarget off.
    targetRB = nullptr;
    FindTarget();
    if (!targetNode_) {  // nobody of that kind: keep watching what was watched
        findAI = !findAI;
        FindTarget();
    }
    if (FlightInfo* panel = fInfo.get()) panel->rbObj = targetRB;
    MiniMap::target = targetNode_;
    FindPilot();
    MeasureModel();
    ShowViewName();
}

// Watching an AI aircraft, the button names it in place of "View", so that nobody takes the
// wingman's flight for their own: "Wingman L: Follow".
void CamControl::ShowViewName() {
    Text* label = viewText.get();
    if (!label) return;
    // The range check guards the array, since cam_ can come unchecked from the settings.
    std::string name = cam_ >= 0 && cam_ < numCams ? kViewNames[cam_] : "View: none";
    const SceneNode* watched = targetNode_.get();
    if (findAI && watched) {
        while (watched->parent()) watched = watched->parent();
        // For "View: Follow" the colon is at 4, so the text from 6 on, "Follow", goes after the
        // aircraft's name.
        const size_t colon = name.find(": ");
        name =
            watched->name() + ": " + (colon == std::string::npos ? name : name.substr(colon + 2));
    }
    label->text = name;
}

void CamControl::onFrame() {
    // One switch per press, so two presses within a frame end up back at the kind of aircraft
    // watched before.
    if (!keyCode_WatchAI.empty())
        for (int n = scene().input().GetKeyPresses(keyCode_WatchAI); n > 0; --n) WatchAI();
    if (keyCode_ChangeCam.empty()) return;
    // Every press: two quick ones can fall in one frame.
    for (int n = scene().input().GetKeyPresses(keyCode_ChangeCam); n > 0; --n) {
        // In a first-person swipe the free-look key has the say when both are the same key.
        if (cam_ == 2 && SwipeArea::swiping && keyCode_ChangeCam == keyCode_TglFreeLook) return;
        ChangeCam();
    }
}

void CamControl::FollowCam() {
    const Vec3 v = targetRB->velocity();
    const float s = v.Length();
    float a = a_, b = b_;
    if (s <= smoothVelStartSpd) {
        // Fades the new sample out as the aircraft slows, because the direction of a tiny velocity
        // jumps about. At 1.5 m/s k is 0.8, so weights 0.1 and 0.9 become 0.02 and 0.98. At 1.375
        // m/s and below k reaches 1 and the smoothed velocity holds still.
        const float k = std::clamp(1.6f * (smoothVelStartSpd - s), 0.0f, 1.0f);
        a = a_ - k * a_;
        // Adds exactly what was taken from a, so the weights still sum to 1.
        b = b_ + k * a_;
    }
    velLowPass_ = v * a + velLowPass_ * b;
    posLowPass_ = targetRB->position() * a1_ + posLowPass_ * b1_;
    const Vec3 look = posLowPass_ + velLowPass_;  // m/s taken as metres: one second ahead
    // Normalized, so the camera keeps the same distance at any speed; offset is added in world
    // axes.
    Vec3 p = posLowPass_ - velLowPass_.Normalized() * followDist + offset;
    // Behind a glider that flies low along a slope, the place behind it is inside the hill.
    p.y = std::max(p.y, GroundHeight(p) + groundClearance);
    // Aimed from where the camera was, then moved: the aim trails by one step.
    LookAt(node(), look, Vec3::Up());
    node().SetPosition(p);
}

void CamControl::GroundCam() {
    SceneNode& self = node();
    const Vec3 p = targetRB->position();
    if (Vec3::Distance(self.position(), p) > changeDist) {
        // With changeDist 100 the new spot lies within 15 m of the aircraft on x and z, and from
        // 1.5 m below to 15 m above it. That is well inside changeDist, so the next step does not
        // jump again unless the aircraft has moved far.
        const float e = changeDist * 0.15f;
        Random& random = scene().random();
        const float x = random.Range(-e, e);
        const float y = random.Range(-0.1f * e, e);
        const float z = random.Range(-e, e);
        Vec3 at = p + Vec3{x, y, z};
        // An observer stands on the ground, not inside a hill.
        at.y = std::max(at.y, GroundHeight(at) + groundClearance);
        self.SetPosition(at);
    }
    // Nearly the raw position: only a thousandth of the previous value remains, so a 1 m move
    // leaves the aim 1 mm behind.
    posLowPass_ = p * 0.999f + posLowPass_ * 0.001f;
    LookAt(self, posLowPass_, Vec3::Up());
    // Renewed each step as the distance changes. Without a zoom share the angle set in OnChangeCam
    // stays.
    if (zoomScreenShare > 0.0f)
        if (Camera* c = mainCam_.get()) c->fieldOfView = GroundFov();
}

void CamControl::FPV() {
    SceneNode& self = node();
    const SceneNode* eye = EyeNode();
    const Vec3 up = targetNode_->up();
    // Subtracts a share of the eye's up vector: 0.1 tips the view about 5.7 degrees down.
    const Vec3 d = eye->forward() - eye->up() * lookDownOffset;
    // Filtered during a swipe too, so the smoothed direction is current when the swipe ends.
    const Vec3 f = lp_PilotDir_.Filter(d);
    if (SwipeArea::swiping) {
        const Vec2 swipe = SwipeArea::swipeVector;
        // Takes over the present angles, so the look goes on from where the camera points.
        // Otherwise a new swipe starts from the zero set in the branch below, straight ahead in
        // the parent's frame.
        if (scene().input().GetKeyDown(keyCode_TglFreeLook)) {
            const Vec3 e = self.localEulerAngles();
            mouseIn_ = {e.x, e.y};
        }
        const float dt = scene().time().fixedDeltaTime;
        // Pitch takes the opposite sign of the vertical swipe. With senseX 0.1, a swipe of 300
        // across and a 0.02 s step, the yaw grows by 0.6 degrees.
        mouseIn_ += Vec2{-senseY * swipe.y, senseX * swipe.x} * dt;
        self.SetLocalEulerAngles({mouseIn_.x, mouseIn_.y, 0.0f});
    } else {
        mouseIn_ = Vec2::Zero();
        // Only the direction matters here, as the target point is built from the camera's own
        // position; its place comes from being parented to the eye.
        LookAt(self, self.position() + f, up);
    }
}

void CamControl::OffsetCam() {
    deg_ += SwipeArea::swipeVector.x * scene().time().fixedDeltaTime;
    // An angle of 0 puts the camera on the world +z side of the aircraft and a quarter turn on the
    // +x side. The circle does not turn with the aircraft.
    const Vec3 q{dm::Sin(deg_) * oCDist, oCHeight, dm::Cos(deg_) * oCDist};
    const Vec3 p = targetRB->position();
    node().SetPosition(p + q);
    // Aimed after the move, unlike the follow view, so the aircraft stays centred without a lag.
    LookAt(node(), p, Vec3::Up());
}

// The first tile that covers the point decides, so where tiles overlap the result depends on the
// search order.
float CamControl::GroundHeight(Vec3 at) const {
    for (TerrainTile* tile : scene().FindComponents<TerrainTile>())
        if (tile->Covers(at)) return tile->SampleHeight(at);
    return 0.0f;  // the plain beyond every tile
}

// Only stored world positions are moved. velLowPass_ is a velocity, which a change of origin does
// not affect.
void CamControl::OnWorldShift(Vec3 shift) {
    posLowPass_ -= shift;
    groundCamPos_ -= shift;
    groundPos -= shift;
}

void CamControl::Reflect(Reflection<CamControl>& r) {
    ALOFT_FIELD(r, findAI);
    ALOFT_FIELD(r, fpvCam);
    ALOFT_FIELD(r, fInfo);
    ALOFT_FIELD(r, autoTarget);
    ALOFT_FIELD(r, offset);
    ALOFT_FIELD(r, viewDist);
    ALOFT_FIELD(r, keyCode_TglFreeLook);
    ALOFT_FIELD(r, lookDownOffset);
    ALOFT_FIELD(r, senseX);
    ALOFT_FIELD(r, senseY);
    ALOFT_FIELD(r, groundPos);
    ALOFT_FIELD(r, followDist);
    ALOFT_FIELD(r, velLowPassGain);
    ALOFT_FIELD(r, posLowPassGain);
    ALOFT_STATE(r, targetNode);
    ALOFT_STATE(r, pilotNode);
    ALOFT_STATE(r, velLowPass);
    ALOFT_STATE(r, posLowPass);
    ALOFT_STATE(r, groundCamPos);
    ALOFT_STATE(r, mouseIn);
    ALOFT_FIELD(r, changeDist);
    ALOFT_FIELD(r, oCDist);
    ALOFT_FIELD(r, oCHeight);
    ALOFT_STATE(r, mainCam);
    ALOFT_STATE(r, a);
    ALOFT_STATE(r, b);
    ALOFT_STATE(r, a1);
    ALOFT_STATE(r, b1);
    ALOFT_FIELD(r, fpvCamOffset);
    ALOFT_STATE(r, cam);
    ALOFT_STATE(r, deg);
    ALOFT_FIELD(r, keyCode_ChangeCam);
    ALOFT_FIELD(r, keyCode_WatchAI);
    ALOFT_OPERATION(r, WatchAI);
    ALOFT_FIELD(r, viewText);
    ALOFT_FIELD(r, groundClearance);
    ALOFT_FIELD(r, eyeHeight);
    ALOFT_FIELD(r, zoomScreenShare);
    ALOFT_FIELD(r, zoomFovMin);
    ALOFT_FIELD(r, zoomFovMax);
    ALOFT_FIELD(r, camSettingsKey);
    ALOFT_FIELD(r, startCam);
    ALOFT_STATE(r, modelSize);
    ALOFT_OPERATION(r, ChangeCam);
    ALOFT_OPERATION(r, OnChangeCam);
}

ALOFT_COMPONENT(CamControl)

}  // namespace aloft
