#pragma once

#include <array>
#include <memory>
#include <string>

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
//
// The surface: a contact between two colliders grips with the product of their frictions (two
// defaults give 0.25), resists rolling with each one's rolling friction times the other's
// friction (metres: the lever of the resisting torque per newton of load) and resists turning
// about the contact normal likewise with the spinning friction; it bounces with the product of
// their restitutions. A collider with a contact stiffness gives like a spring (a tyre) instead
// of being rigid; two in series combine as springs do. A named `surface` ("grass", "tarmac",
// "airframe", "tyre") replaces the six fields with its own values when the collider loads.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;  // offset of the shape from the node origin, local
    float friction = 0.5f;
    float rollingFriction = 0.0f;   // m
    float spinningFriction = 0.0f;  // m
    float restitution = 0.0f;
    float contactStiffness = 0.0f;  // N/m, 0: rigid
    float contactDamping = 0.0f;    // N·s/m, with a stiffness
    std::string surface;            // a named surface, or empty: the fields as authored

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
