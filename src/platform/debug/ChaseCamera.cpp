#include "platform/debug/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {

namespace {

// Below this length the target's forward is taken as vertical and its heading as unknown.
constexpr float kMinHorizontalLength = 1e-3f;
// Closer than this the look direction is meaningless.
constexpr float kMinLookDistance = 1e-4f;
// The line of sight to the target passes at least this high over the ground.
constexpr float kSightClearance = 0.5f;  // metres

}  // namespace

void ChaseCamera::onStart() {
    target_ = scene().FindWithTag(targetTag);
    placed_ = false;
    if (!target_)
        Log::Warning(Str() << "ChaseCamera on '" << node().Path() << "': no active object tagged '"
                           << targetTag << "'; the camera stays where it is");
}

Vec3 ChaseCamera::Goal(const SceneNode& target) {
    Vec3 forward = target.forward();
    forward.y = 0.0f;
    if (forward.Length() > kMinHorizontalLength) heading_ = forward.Normalized();
    return target.position() - heading_ * distance + Vec3::Up() * height;
}

float ChaseCamera::GroundHeight(Vec3 at) const {
    const TerrainTile* tile = TerrainTile::TileAt(scene(), at);
    return tile ? tile->SampleHeight(at) : 0.0f;
}

// The lowest camera height that keeps groundClearance under the camera and the line of sight to
// the target clear of the ground: a wreck on a hillside stays in view instead of behind the
// hill. Points near the target are left out, since the target itself may lie on the ground.
float ChaseCamera::KeepInSight(Vec3 camera, Vec3 target) const {
    float lowest = GroundHeight(camera) + groundClearance;
    constexpr int kSamples = 8;
    for (int i = 1; i <= kSamples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kSamples + 2);  // up to 0.8
        const Vec3 p = Vec3::Lerp(camera, target, t);
        // The line at t, camera.y * (1 - t) + target.y * t, must pass the ground there.
        const float need = (GroundHeight(p) + kSightClearance - target.y * t) / (1.0f - t);
        lowest = std::max(lowest, need);
    }
    return lowest;
}

void ChaseCamera::onLateFrame() {
    const SceneNode* target = target_.get();
    if (!target) return;
    const Vec3 goal = Goal(*target);
    Vec3 position = goal;
    if (placed_ && smoothing > 0.0f) {
        const float share = 1.0f - std::exp(-smoothing * scene().time().deltaTime);
        position = Vec3::Lerp(node().position(), goal, share);
    }
    position.y = std::max(position.y, KeepInSight(position, target->position()));
    placed_ = true;
    const Vec3 look = target->position() - position;
    if (look.Length() > kMinLookDistance)
        node().SetPositionAndRotation(position, Quat::LookRotation(look, Vec3::Up()));
    else
        node().SetPosition(position);
}

void ChaseCamera::Reflect(Reflection<ChaseCamera>& r) {
    ALOFT_FIELD(r, targetTag);
    ALOFT_FIELD(r, distance);
    ALOFT_FIELD(r, height);
    ALOFT_FIELD(r, smoothing);
    ALOFT_FIELD(r, groundClearance);
    ALOFT_STATE(r, target);
    ALOFT_STATE(r, heading);
    ALOFT_STATE(r, placed);
}

ALOFT_COMPONENT(ChaseCamera)

}  // namespace aloft
