#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"

namespace aloft {

class Input;
class InputBackend;
class SettingsStore;

// Runs one scene at a time through the frame loop:
//   1. input: the backend fills this frame's input state
//   2. UI events (services), after newly made components are started
//   3. fixed steps: every onPhysicsStep, then the services' step (physics, triggers)
//   4. onFrame of every component, then onLateFrame
//   5. render (windowed driver only)
//   6. deferred work: destruction, then scene reload or load, then quit
class Engine {
public:
    // A slow frame adds at most this much (unscaled) to the clock, so a stall never snowballs.
    static constexpr float kMaxFrameSeconds = 0.25f;
    static constexpr float kMaxTimeScale = 100.0f;

    Engine(Input& input, SettingsStore& settings, uint64_t seed = 1);
    ~Engine();

    // Loads a scene file into a new scene and starts it, replacing the running one. Throws
    // LoadError and leaves the running scene untouched when the file is bad.
    void LoadScene(const std::string& path);
    // An empty scene to build in code (tests, benchmarks); call Start() when built.
    Scene& NewScene();
    // onLoad for every component in scene order, then onStart for every one.
    void Start();
    // Runs one frame of the given length (seconds of wall clock).
    void Frame(float frameSeconds);

    // The physics world, audio, debug lines and UI events, in frame order (Engine.cpp).
    static void AddServices(Scene& scene);

    Scene& scene() const { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    Time& time() { return time_; }
    Input& input() { return *input_; }
    SettingsStore& settings() { return *settings_; }
    bool quitRequested() const { return quit_; }
    // What the scene asked of the window since the last call (a headless run has no use for
    // them): to watch the last flight again, to save the flight log.
    bool TakeReplayRequest() { return std::exchange(replay_, false); }
    bool TakeFlightLogRequest() { return std::exchange(flightLog_, false); }
    int reloadCount() const { return reloadCount_; }
    // What the scenes of this run announced (Scene::Announce), with the game time of the
    // frame, across reloads.
    struct Announcement {
        double time = 0.0;
        std::string message;
    };
    const std::vector<Announcement>& announcements() const { return announcements_; }

    // Scene files by build index; index 0 is the first scene loaded when none is set.
    void SetBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
    const std::vector<std::string>& buildList() const { return buildList_; }

    void SetInputBackend(InputBackend* backend) { backend_ = backend; }
    // Runs after the input backend, before the UI events (timeline values, UI bindings).
    std::function<void(Engine&)> afterInput;
    // Phase 5.
    std::function<void(Engine&)> render;

private:
    void LoadPhase(Scene& scene);
    void RunFixedSteps(float scaledSeconds);
    void CallHook(void (Component::*hook)(), uint8_t bit);
    void HandleRequests();
    std::unique_ptr<Scene> BuildScene(const std::string& path);

    Input* input_;
    SettingsStore* settings_;
    uint64_t seed_;
    Time time_;
    std::unique_ptr<Scene> scene_;
    InputBackend* backend_ = nullptr;
    std::vector<std::string> buildList_;
    double accumulator_ = 0.0;
    bool quit_ = false;
    bool replay_ = false;
    bool flightLog_ = false;
    bool warnedTimeScale_ = false;
    int reloadCount_ = 0;
    std::vector<Announcement> announcements_;
};

}  // namespace aloft
