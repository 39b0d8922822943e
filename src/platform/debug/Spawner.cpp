#include "platform/debug/Spawner.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

namespace aloft {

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
    std::erase_if(alive_, [](const Alive& a) { return !a.node || a.node->destroying(); });
    if (interval <= 0.0f) return;
    sinceLast_ += scene().time().deltaTime;
    if (sinceLast_ >= interval) {
        sinceLast_ -= interval;
        SpawnNow();
    }
}

void Spawner::SpawnNow() {
    if (static_cast<int>(alive_.size()) >= maxAlive) return;
    SceneNode* copy = nullptr;
    Vec3 at = node().TransformPoint(offset);
    if (prefab) {
        copy = &scene().Instantiate(*prefab, at, prefab->rotation());
    } else if (!templateName.empty()) {
        copy = &InstantiateTemplate(scene(), templateName);
        copy->SetPosition(at);
    } else {
        return;
    }
    copy->SetName(copy->name() + "_" + std::to_string(spawnedCount_));
    copy->SetActive(true);
    alive_.push_back({copy, scene().time().time});
    ++spawnedCount_;
}

void Spawner::Alive::Reflect(Reflection<Alive>& r) {
    r.Field("node", &Alive::node).Field("bornAt", &Alive::bornAt);
}

void Spawner::Reflect(Reflection<Spawner>& r) {
    r.Field("prefab", &Spawner::prefab)
        .Field("templateName", &Spawner::templateName)
        .Field("interval", &Spawner::interval)
        .Field("maxAlive", &Spawner::maxAlive)
        .Field("lifetime", &Spawner::lifetime)
        .Field("offset", &Spawner::offset)
        .State("sinceLast", &Spawner::sinceLast_)
        .State("spawnedCount", &Spawner::spawnedCount_)
        .State("expiredCount", &Spawner::expiredCount_)
        .State("alive", &Spawner::alive_)
        .Operation("SpawnNow", &Spawner::SpawnNow);
}

ALOFT_COMPONENT(Spawner)

}  // namespace aloft
