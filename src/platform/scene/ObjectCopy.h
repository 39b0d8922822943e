#pragma once

namespace aloft {

class Scene;
class SceneNode;

// Copies a node, its sub-tree and the public fields of every component into `scene` under
// `parent`. References to objects inside the copied tree are pointed at their copies; other
// references are kept. Called by Scene::Instantiate, which runs the copies' onLoad.
SceneNode& CopyObject(Scene& scene, const SceneNode& original, SceneNode* parent);

}  // namespace aloft
