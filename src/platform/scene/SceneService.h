#pragma once

namespace aloft {

class Scene;

// A platform service that lives with one scene and joins the loop at fixed points: the physics
// world, the UI event router. Systems run in the order they were added to the scene.
class SceneService {
public:
    virtual ~SceneService() = default;
    // Once, after the scene file is loaded and before any onLoad.
    virtual void OnSceneLoaded(Scene&) {}
    // Frame phase 2: pointer events and changed control values.
    virtual void OnUiEvents(Scene&) {}
    // Frame phase 3, after every onPhysicsStep of one fixed step: integrate, then report
    // trigger entries.
    virtual void OnFixedStep(Scene&, float fixedDeltaTime) { (void)fixedDeltaTime; }
    // Frame phase 6, before deferred destruction.
    virtual void OnFrameEnd(Scene&) {}
};

}  // namespace aloft
