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

void ChaseCamera::onLateFrame() {
    const SceneNode* target = target_.get();
    if (!target) return;
    const Vec3 goal = Goal(*target);
    Vec3 position = goal;
    if (placed_ && smoothing > 0.0f) {
        const float share = 1.0f - std::exp(-smoothing * scene().time().deltaTime);
        position = Vec3::Lerp(node().position(), goal, share);
    }
    const TerrainTile* tile = TerrainTile::TileAt(scene(), position);
    const float ground = tile ? tile->SampleHeight(position) : 0.0f;
    position.y = std::max(position.y, ground + groundClearance);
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
