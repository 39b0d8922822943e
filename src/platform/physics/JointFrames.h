#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

// The Bullet side of a joint, owned by the Joint base.
struct JointCore {
    std::unique_ptr<btTypedConstraint> constraint;
    BodyCore* a = nullptr;
    BodyCore* b = nullptr;            // null: the world
    uint64_t frameA = 0, frameB = 0;  // the bodies' frame versions when seated
};

// Joint frames: given in a body's node frame (metres, no scale), used in Bullet's body frame.
struct JointFrames {
    // A node's world pose as the physics sees it (scale left out).
    static btTransform NodePose(const SceneNode& n) { return ToBt(n.position(), n.rotation()); }
    // A frame of the node, in the body's Bullet frame.
    static btTransform InBody(const BodyCore& body, const btTransform& inNode) {
        return body.bodyFromNode().inverse() * inNode;
    }
    // Rotation that takes +z (the axis Bullet's hinge turns about) to the axis.
    static btQuaternion AxisRotation(Vec3 unitAxis) {
        return ToBt(Quat::FromToRotation(Vec3::Forward(), unitAxis));
    }
    // True when `body` is one of the bodies a made joint ties (b null: the world).
    static bool Ties(const BodyCore* a, const BodyCore* b, const RigidBody& body) {
        return a && (&a->owner() == &body || (b && &b->owner() == &body));
    }
    // A usable unit axis: zero or non-finite falls back to Right.
    static Vec3 UnitAxis(Vec3 axis) {
        Vec3 a = axis.IsFinite() ? axis.Normalized() : Vec3{};
        return a == Vec3{} ? Vec3::Right() : a;
    }
};

}  // namespace aloft
