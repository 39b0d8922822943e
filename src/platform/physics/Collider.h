#pragma once

#include <array>
#include <memory>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

class btCollisionShape;

namespace aloft {

template <typename T>
class Reflection;
class ColliderCore;
class RigidBody;
class WorldCore;

// Base of the collider components. A collider is part of the body on its node or on the
// nearest ancestor node that has one; without a body it is static (ground, walls). A trigger
// collider never pushes: it reports bodies that enter it (onZoneEntered on every component of
// its node). Sizes and `center` are in the node's local frame, scale included.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;  // offset of the shape from the node origin, local

    Collider();
    ~Collider() override;

    void onLoad() override;
    void onDestroy() override;

    // The body this collider is part of, or null (static, trigger or not in a world yet).
    RigidBody* attachedRigidbody() const;

    static void Reflect(Reflection<Collider>& r);

    // --- for physics/ only
    // What the shape depends on; the shape is rebuilt when it changes.
    struct ShapeKey {
        std::array<float, 8> values{};
        const void* source = nullptr;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeBuild {
        btCollisionShape* shape = nullptr;  // owned by the caller; null: nothing to collide yet
        Vec3 offset;          // of the shape's origin from the node origin, unscaled node frame
        float volume = 0.0f;  // m³, shares the body's mass between colliders
    };
    // `scale` is the node's world (lossy) scale, absolute values.
    virtual ShapeKey Key(Vec3 scale) const = 0;
    virtual ShapeBuild MakeShape(Vec3 scale) const = 0;
    // Height fields cannot be part of a moving body.
    virtual bool staticOnly() const { return false; }

    // The node's world scale, absolute values.
    Vec3 worldScale() const;
    ColliderCore& core() const { return *core_; }
    WorldCore* world() const { return world_; }

private:
    friend class WorldCore;
    WorldCore* world_ = nullptr;
    std::unique_ptr<ColliderCore> core_;
};

}  // namespace aloft
