#pragma once

#include <memory>
#include <string>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SharedStatics.h"
#include "platform/settings/SettingsStore.h"

namespace aloft::test {

// An engine with in-memory settings and no input backend, for building scenes in code or
// from JSON text and stepping them by hand.
struct SceneFixture {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine{input, settings, 1};
    // Each new scene resets the statics that a load resets; the rest go back when the test ends.
    ~SceneFixture() { SharedStatics::ResetAll(); }

    Scene& NewScene() { return engine.NewScene(); }
    Scene& scene() { return engine.scene(); }
    // Loads JSON text as a scene file named `file` into a new scene (not started).
    Scene& LoadText(const std::string& text, const std::string& file = "test.json");
    void Start() { engine.Start(); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

}  // namespace aloft::test
