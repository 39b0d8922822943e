/*
 * Checks at load that copying cannot feed itself, then each frame retires old copies and makes new
 * ones at the set interval. The list of live copies ties the steps together: SpawnNow appends to
 * it and tests its size against the limit, while onFrame expires and prunes its entries before it
 * spawns.
 */
#include "platform/debug/Spawner.h"

#include <algorithm>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

namespace aloft {

namespace {

// Depth-first over the node itself and all its descendants.
void CollectSpawners(SceneNode& node, std::vector<Spawner*>& out) {
    for (const auto& c : node.components())
        if (auto* s = dynamic_cast<Spawner*>(c.get())) out.push_back(s);
    for (SceneNode* child : node.children()) CollectSpawners(*child, out);
}

}  // namespace

void Spawner::onLoad() {
    // Worklist over spawners reachable through prefabs. `seen` keeps each from being queued twice,
    // so a loop among other spawners still ends.
    std::vector<Spawner*> seen, todo{this};
    while (!todo.empty()) {
        Spawner* s = todo.back();
        todo.pop_back();
        if (!s->prefab) continue;
        std::vector<Spawner*> inside;
        CollectSpawners(*s->prefab, inside);
        for (Spawner* in : inside) {
            if (in == this)
                FailLoad("prefab", "the prefab '" + s->prefab->Path() +
                                       "' holds this Spawner: every copy would spawn copies");
            if (std::find(seen.begin(), seen.end(), in) == seen.end()) {
                seen.push_back(in);
                todo.push_back(in);
            }
        }
    }
}

void Spawner::onStart() {
    sinceLast_ = 0.0f;
}

void Spawner::onFrame() {
    const double now = scene().time().time;
    for (Alive& a : alive_) {
        if (a.node && lifetime > 0.0f && now - a.bornAt >= lifetime) {
            scene().Destroy(*a.node);
            ++expiredCount_;
        }
    }
    // A node marked for destruction is dropped at once, which frees its place for a copy made
    // later in this same frame.
    std::erase_if(alive_, [](const Alive& a) { return !a.node || a.node->destroying(); });
    if (interval <= 0.0f) return;
    sinceLast_ += scene().time().deltaTime;
    if (sinceLast_ >= interval) {
        // Subtracting keeps the remainder, so the rate does not drift: with interval 1.0, a sum of
        // 1.02 leaves 0.02. At most one timed copy is made per frame.
        sinceLast_ -= interval;
        SpawnNow();
    }
}

void Spawner::SpawnNow() {
    // At the limit the request is dropped, not queued, and the timed interval is spent anyway.
    if (static_cast<int>(alive_.size()) >= maxAlive) return;
    SceneNode* copy = nullptr;
    Vec3 at = node().TransformPoint(offset);
    try {
        if (prefab) {
            copy = &scene().Instantiate(*prefab, at, prefab->rotation());
        } else if (!templateName.empty()) {
            copy = &InstantiateTemplate(scene(), templateName);
            copy->SetPosition(at);
        } else {
            return;
        }
    } catch (const LoadError& e) {
        // A full scene is no reason to end the run: this copy is skipped.
        if (e.message().find("objects in the scene") == std::string::npos) throw;
        if (!warnedFull_)
            Log::Warning(Str() << "Spawner on '" << node().Path() << "': " << e.message()
                               << "; no more copies while it is full");
        warnedFull_ = true;
        return;
    }
    // The number is taken before the increment, so the first copy ends in "_0"; skipped copies use
    // up no number.
    copy->SetName(copy->name() + "_" + std::to_string(spawnedCount_));
    copy->SetActive(true);
    alive_.push_back({copy, scene().time().time});
    ++spawnedCount_;
}

void Spawner::Alive::Reflect(Reflection<Alive>& r) {
    ALOFT_FIELD(r, node);
    ALOFT_FIELD(r, bornAt);
}

void Spawner::Reflect(Reflection<Spawner>& r) {
    ALOFT_FIELD(r, prefab);
    ALOFT_FIELD(r, templateName);
    ALOFT_FIELD(r, interval);
    ALOFT_FIELD(r, maxAlive);
    ALOFT_FIELD(r, lifetime);
    ALOFT_FIELD(r, offset);
    ALOFT_STATE(r, sinceLast);
    ALOFT_STATE(r, spawnedCount);
    ALOFT_STATE(r, expiredCount);
    ALOFT_STATE(r, alive);
    ALOFT_OPERATION(r, SpawnNow);
}

ALOFT_COMPONENT(Spawner)

}  // namespace aloft
