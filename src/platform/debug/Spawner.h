#pragma once

#include <string>
#include <vector>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;

// Makes copies of a template object at a steady rate and destroys each after its lifetime:
// exercises run-time objects, templates and deferred destruction in sample scenes.
class Spawner : public Component {
public:
    Handle<SceneNode> prefab;  // object to copy (often kept inactive in the scene)
    std::string templateName;  // or a template asset of the scene, when prefab is none
    float interval = 1.0f;     // seconds of game time between copies; 0 or less: only on request
    int maxAlive = 5;          // copies alive at once
    float lifetime = 3.0f;     // seconds; 0 or less: kept
    Vec3 offset{0.0f, 0.0f, 0.0f};  // where copies appear, in the spawner's frame

    // Refuses a prefab that holds this spawner, directly or through the prefabs of the spawners
    // it holds: every copy would spawn copies, without end.
    void onLoad() override;
    void onStart() override;
    void onFrame() override;
    // Bindable: one copy now, if fewer than maxAlive are alive.
    void SpawnNow();

    static void Reflect(Reflection<Spawner>& r);

private:
    struct Alive {
        Handle<SceneNode> node;
        double bornAt = 0.0;
        static void Reflect(Reflection<Alive>& r);
    };

    float sinceLast_ = 0.0f;
    int spawnedCount_ = 0;
    int expiredCount_ = 0;
    std::vector<Alive> alive_;
    bool warnedFull_ = false;  // the scene had no room for a copy: said once
};

}  // namespace aloft
