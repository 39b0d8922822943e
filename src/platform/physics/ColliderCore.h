#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionTag.h"

namespace aloft {

class SceneNode;

// The Bullet side of a Collider: its shape and, when it stands alone (static or trigger), its
// collision object. Kept by the Collider, managed by the WorldCore.
struct ColliderCore {
    // Where the shape is in the world: the node's pose, the scaled `center`, the shape's offset.
    static btTransform WorldTransform(const Collider& c);
    // Rebuilds the shape when what it depends on changed; the old one goes to `retired` (a body
    // may still hold it until it is rebuilt). True when it changed.
    bool UpdateShape(const Collider& c, std::vector<std::unique_ptr<btCollisionShape>>& retired);
    // Static: made, moved with its node, on its node's layer, in the world. Trigger: made (it is
    // posed after each step and queries the world from outside).
    void SyncStandalone(Collider& c, btCollisionWorld& world, const uint32_t* masks);

    enum class Role { None, Part, Static, Trigger };

    std::unique_ptr<btCollisionShape> shape;
    Collider::ShapeKey key;
    bool hasKey = false;
    Vec3 offset;  // shape origin from the node origin, unscaled node frame
    float volume = 0.0f;

    Role role = Role::None;
    RigidBody* owner = nullptr;                 // Part: the body; Trigger: the body it rides with
    std::unique_ptr<btCollisionObject> object;  // Static and Trigger
    bool inWorld = false;  // Static only; triggers query the world from outside it
    CollisionTag tag;
    int layer = -1;
    bool live = false;
    const SceneNode* parent = nullptr;  // the node's parent when assigned: a change reassigns
    uint64_t id = 0;

    // Part: the shape's pose relative to the owner's node when the body was last built.
    // Static: the node's world pose when placed.
    Vec3 placedPosition;
    Quat placedRotation;
};

}  // namespace aloft
