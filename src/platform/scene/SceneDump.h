#pragma once

#include "platform/core/Json.h"

namespace aloft {

class Scene;
class SceneNode;
class Component;

// Every object with its path, active flag, world pose and every component's reflected
// fields, private state included: {"frame", "time", "objects": [...]}. Vectors are arrays,
// enumerations names, references paths, curves lists of keys.
Json DumpScene(const Scene& scene);
Json DumpObject(const SceneNode& node);
Json DumpComponentFields(const Component& component);

}  // namespace aloft
