/*
 * Keeps one process-wide list of named callbacks and runs them on a scene in the order their names
 * were first registered; registering a name again swaps its callback in place.
 */
#include "platform/loop/SceneSystems.h"

#include <utility>
#include <vector>

namespace aloft {

namespace {
struct Factory {
    std::string name;
    std::function<void(Scene&)> add;
};
std::vector<Factory>& Factories() {
    // Built on first use, so registering during static initialisation works.
    static std::vector<Factory> factories;
    return factories;
}
}  // namespace

void RegisterSceneSystemFactory(const std::string& name, std::function<void(Scene&)> addSystem) {
    for (Factory& f : Factories())
        if (f.name == name) {
            f.add = std::move(addSystem);
            return;
        }
    Factories().push_back({name, std::move(addSystem)});
}

void AddRegisteredSystems(Scene& scene) {
    for (const Factory& f : Factories()) f.add(scene);
}

}  // namespace aloft
