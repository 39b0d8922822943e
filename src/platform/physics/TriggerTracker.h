#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/scene/Handle.h"

class btCollisionWorld;

namespace aloft {

class Collider;
class SceneNode;

// Finds which bodies are inside which trigger colliders after a step and reports the new
// ones. A body is inside when some contact between them has a negative distance (the shapes
// overlap), tested exactly at the step's final poses; bounding boxes alone do not count.
// A trigger reports rigid bodies, and static colliders too when the trigger rides on a body.
class TriggerTracker {
public:
    struct Entry {
        Handle<SceneNode> trigger;  // the trigger's node
        Handle<SceneNode> other;    // the entering body's node (or static collider's)
    };

    // `triggers` hold their collision objects, posed at their nodes; `masks[layer]` is the set
    // of layers that a trigger on `layer` sees.
    std::vector<Entry> Update(btCollisionWorld& world, const std::vector<Collider*>& triggers,
                              const uint32_t* masks);
    void Clear() { touching_.clear(); }
    // Calls onZoneEntered(other) on every started, active component of each trigger's node.
    static void Dispatch(const std::vector<Entry>& entries);

private:
    void Remember(std::vector<std::pair<uint64_t, uint64_t>> now);
    void Probe(btCollisionWorld& world, Collider& trigger, int mask,
               std::vector<std::pair<uint64_t, uint64_t>>& now, std::vector<Entry>& entries) const;

    std::vector<std::pair<uint64_t, uint64_t>> touching_;  // (trigger id, other id), sorted
};

}  // namespace aloft
