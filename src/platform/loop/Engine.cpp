#include "platform/loop/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SharedStatics.h"
#include "platform/ui/UiEventSystem.h"

namespace aloft {

// Every scene's services, in the one order the frame calls them in: where two serve the same
// phase, the earlier one runs first.
void Engine::AddServices(Scene& scene) {
    // 2: adds the bodies made since the last step; 3: steps the world, then trigger entries.
    scene.AddService<PhysicsWorld>(scene);
    // 6: mixes this frame's voices for the device and the recorder.
    scene.AddService<AudioSystem>();
    // 6: drops the debug lines that have expired.
    scene.AddService<DebugDraw>();
    // 2: pointer events and changed control values, after the bodies are in;
    // 6: lays out the canvases, after the audio.
    scene.AddService<UiEventSystem>();
}

// Joysticks keep their calibration and mapping in the run's settings.
Engine::Engine(Input& input, SettingsStore& settings, uint64_t seed)
    : input_(&input), settings_(&settings), seed_(seed) {
    input.joysticks().SetStore(&settings);
}

Engine::~Engine() {
    input_->joysticks().SetStore(nullptr);
}

std::unique_ptr<Scene> Engine::BuildScene(const std::string& path) {
    auto scene = std::make_unique<Scene>(time_, *input_, *settings_,
                                         seed_ + static_cast<uint64_t>(reloadCount_));
    AddServices(*scene);
    LoadSceneFile(*scene, path);  // throws; the half-built scene is dropped with `scene`
    return scene;
}

void Engine::LoadScene(const std::string& path) {
    std::unique_ptr<Scene> next = BuildScene(path);
    auto it = std::find(buildList_.begin(), buildList_.end(), path);
    if (it == buildList_.end()) {
        buildList_.push_back(path);
        it = buildList_.end() - 1;
    }
    next->SetBuildIndex(static_cast<int>(it - buildList_.begin()));
    // onLoad may still find the scene bad (a heightmap that will not load): run it before the
    // running scene is dropped, so a failed load leaves that scene flying.
    // The shared statics start afresh for the new scene's onLoad, and come back for the
    // running scene if it keeps flying.
    const float runningStep = time_.fixedDeltaTime;
    time_.fixedDeltaTime = next->sceneSettings().fixedStep;
    std::function<void()> restoreStatics = SharedStatics::ResetForSceneLoad();
    try {
        LoadPhase(*next);
    } catch (...) {
        time_.fixedDeltaTime = runningStep;
        restoreStatics();
        throw;
    }
    scene_.reset();  // the old scene's onDestroy hooks run before the new scene starts
    scene_ = std::move(next);
    accumulator_ = 0.0;
    scene_->StartPending();
}

Scene& Engine::NewScene() {
    scene_.reset();
    SharedStatics::ResetForSceneLoad();
    scene_ = std::make_unique<Scene>(time_, *input_, *settings_, seed_);
    AddServices(*scene_);
    accumulator_ = 0.0;
    return *scene_;
}

void Engine::LoadPhase(Scene& scene) {
    for (auto& s : scene.services()) s->OnSceneLoaded(scene);
    // Running from here: objects made by onLoad hooks are loaded as they are made.
    scene.SetRunning(true);
    scene.LoadPending();
}

void Engine::Start() {
    time_.fixedDeltaTime = scene_->sceneSettings().fixedStep;
    LoadPhase(*scene_);
    scene_->StartPending();
}

void Engine::CallHook(void (Component::*hook)(), uint8_t bit) {
    // The list as the phase begins: hooks may make or destroy objects, and new ones join the
    // next phase. Activity is asked at each call (isActiveAndEnabled, inline here), so a hook
    // that hides an object stops that object's later hooks in the same phase.
    const std::shared_ptr<const std::vector<Component*>> list = scene_->HookSnapshot(bit);
    for (Component* c : *list)
        if (c->started_ && c->enabled_ && !c->destroying_ && c->node_ &&
            c->node_->activeInHierarchy())
            (c->*hook)();
}

void Engine::RunFixedSteps(float scaledSeconds) {
    accumulator_ += scaledSeconds;
    const double step = time_.fixedDeltaTime;
    // The small tolerance keeps 0.02 s steps on 1/50 s frames from slipping a frame late.
    while (accumulator_ >= step - 1e-9) {
        accumulator_ -= step;
        scene_->StartPending();
        time_.inFixedStep = true;
        float frameDelta = time_.deltaTime;
        time_.deltaTime = time_.fixedDeltaTime;  // inside a step, the step is the delta
        time_.fixedTime += step;
        ++time_.fixedStepCount;
        CallHook(&Component::onPhysicsStep, Component::kPhysicsStepHook);
        for (auto& s : scene_->services()) s->OnFixedStep(*scene_, time_.fixedDeltaTime);
        time_.deltaTime = frameDelta;
        time_.inFixedStep = false;
    }
}

void Engine::Frame(float frameSeconds) {
    if (!scene_) return;
    if (!(frameSeconds >= 0.0f)) frameSeconds = 0.0f;
    float clamped = std::min(frameSeconds, kMaxFrameSeconds);
    if (!(time_.timeScale >= 0.0f) || time_.timeScale > kMaxTimeScale) {
        if (!warnedTimeScale_)
            Log::Warning(Str() << "time scale " << time_.timeScale
                               << " is outside 0..100; clamped");
        warnedTimeScale_ = true;
        time_.timeScale =
            std::isnan(time_.timeScale) ? 0.0f : std::clamp(time_.timeScale, 0.0f, kMaxTimeScale);
    }
    ++time_.frameCount;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;

    // 1. input
    input_->BeginFrame();
    if (backend_) backend_->Poll(*input_, time_.unscaledTime);
    input_->EndEvents(clamped);
    if (afterInput) afterInput(*this);

    // 2. UI events
    scene_->StartPending();
    for (auto& s : scene_->services()) s->OnUiEvents(*scene_);

    // 3. fixed steps
    RunFixedSteps(time_.deltaTime);

    // 4. frame hooks
    scene_->StartPending();
    CallHook(&Component::onFrame, Component::kFrameHook);
    CallHook(&Component::onLateFrame, Component::kLateFrameHook);

    // 5. render
    if (render) render(*this);

    // 6. deferred work
    for (auto& s : scene_->services()) s->OnFrameEnd(*scene_);
    scene_->FlushDestroyed();
    HandleRequests();
}

void Engine::HandleRequests() {
    SceneRequests requests = scene_->requests();
    scene_->ClearRequests();
    for (std::string& m : requests.announcements)
        announcements_.push_back({time_.time, std::move(m)});
    if (requests.quit) quit_ = true;
    replay_ = replay_ || requests.replay;
    flightLog_ = flightLog_ || requests.flightLog;
    int index = requests.loadBuildIndex >= 0 ? requests.loadBuildIndex
                                             : (requests.reload ? scene_->buildIndex() : -1);
    if (index < 0) return;
    if (index >= static_cast<int>(buildList_.size())) {
        Log::Error(Str() << "no scene with build index " << index << " (" << buildList_.size()
                         << " in the build list)");
        return;
    }
    ++reloadCount_;
    try {
        LoadScene(buildList_[static_cast<size_t>(index)]);
    } catch (const LoadError& e) {
        // Keep flying the old scene rather than leave the player with nothing.
        Log::Error(Str() << "scene reload failed: " << e.what());
    }
}

}  // namespace aloft
