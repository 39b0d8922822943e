#pragma once

#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace aloft {

class Scene;
class SceneNode;

// Reads scene files (see docs/scenes.md) into a Scene. Any error throws a LoadError naming
// the file, the JSON path and what was expected; the caller then discards the scene, so a
// half-loaded scene is never run.
void LoadSceneFile(Scene& scene, const std::string& path);
void LoadSceneJson(Scene& scene, const Json& document, const std::string& fileForErrors);

// Builds a template asset of the scene ("templates" in the assets) as a new object at run
// time; its components get onLoad as for any object made at run time.
SceneNode& InstantiateTemplate(Scene& scene, std::string_view templateName,
                               SceneNode* parent = nullptr);

// The folder that template and asset paths are relative to: the nearest ancestor folder of
// `file` named "assets", or the file's own folder.
std::string AssetsRootFor(const std::string& file);

}  // namespace aloft
