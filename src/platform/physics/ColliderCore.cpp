/*
 * Keeps a collider's Bullet shape and its standalone collision object in step with the scene node.
 * UpdateShape has to run first, since SyncStandalone does nothing without a shape. Colliders that
 * are part of a body leave SyncStandalone at once, and triggers get an object but are not added to
 * the world here.
 */
#include "platform/physics/ColliderCore.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/ContactMaterial.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

btTransform ColliderCore::WorldTransform(const Collider& c) {
    const SceneNode& n = c.node();
    // Only center is scaled, because offset is already in the unscaled node frame: center 1 at
    // scale 2 with offset 0.5 gives 2.5.
    Vec3 local = Vec3::Scale(c.center, c.worldScale()) + c.core().offset;
    return ToBt(n.position(), n.rotation()) * btTransform(btQuaternion::getIdentity(), ToBt(local));
}

bool ColliderCore::UpdateShape(const Collider& c,
                               std::vector<std::unique_ptr<btCollisionShape>>& retired) {
    const Vec3 scale = c.worldScale();
    const Collider::ShapeKey now = c.Key(scale);
    if (hasKey && now == key) return false;
    Collider::ShapeBuild build = c.MakeShape(scale);
    if (shape) retired.push_back(std::move(shape));
    shape.reset(build.shape);
    if (shape) contact_material::Tag(*shape, c);
    offset = build.offset;
    volume = build.volume;
    // The key is stored even when the build gave no shape, so an unchanged collider is not built
    // again on the next call.
    key = now;
    hasKey = true;
    return true;
}

void ColliderCore::SyncStandalone(Collider& c, btCollisionWorld& world, const uint32_t* masks) {
    if (role != Role::Static && role != Role::Trigger) return;
    if (!shape) return;
    if (!object) {
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        bool trigger = role == Role::Trigger;
        tag = CollisionTag{trigger ? CollisionTag::Kind::Trigger : CollisionTag::Kind::Static,
                           &c.node(), owner, &c, id};
        object->setUserPointer(&tag);
        object->setCollisionFlags(trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                                          : btCollisionObject::CF_STATIC_OBJECT);
        object->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (!trigger) contact_material::Enable(*object);
        object->setWorldTransform(WorldTransform(c));
    }
    if (role == Role::Trigger) return;  // posed after each step
    const SceneNode& n = c.node();
    // A new object was posed above, so it is placed correctly even if the node's pose happens to
    // equal the initial placed values.
    bool moved = n.position() != placedPosition || !(n.rotation() == placedRotation);
    if (moved) {
        object->setWorldTransform(WorldTransform(c));
        placedPosition = n.position();
        placedRotation = n.rotation();
    }
    // Adding comes after posing because Bullet computes the broadphase box from the object's
    // transform at that moment.
    if (!inWorld) {
        layer = n.layer();
        world.addCollisionObject(object.get(), WorldCore::GroupOf(layer),
                                 static_cast<int>(masks[layer]));
        inWorld = true;
    } else if (layer != n.layer()) {
        layer = n.layer();
        WorldCore::SetFilter(world, *object, layer, masks[layer]);
    } else if (moved) {
        world.updateSingleAabb(object.get());
    }
}

}  // namespace aloft
