#pragma once

#include <cstdint>

namespace aloft {

class Collider;
class RigidBody;
class SceneNode;

// What stands behind the user pointer of every Bullet collision object we make.
struct CollisionTag {
    enum class Kind { Body, Static, Trigger };
    Kind kind = Kind::Static;
    SceneNode* node = nullptr;     // reported by rays and trigger entries
    RigidBody* body = nullptr;     // Body: the body; Trigger: the body it rides with, if any
    Collider* collider = nullptr;  // Static and Trigger
    uint64_t id = 0;               // registration order, for deterministic reports
};

}  // namespace aloft
