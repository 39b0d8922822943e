#pragma once

#include <functional>
#include <string>

namespace aloft {

class Scene;

// Platform modules (physics, UI) register a factory that adds their system to every new
// scene; the Engine and scene-building tests call AddRegisteredSystems.
void RegisterSceneSystemFactory(const std::string& name, std::function<void(Scene&)> addSystem);
void AddRegisteredSystems(Scene& scene);

}  // namespace aloft
