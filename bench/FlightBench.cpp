// Flight: one effector's force step, and the glide-test scene flown headless.
//
// BM_FluidEffectorForceStep: FluidEffector3::onPhysicsStep of one box wing (own mesh and one
// control-surface child) on a body moving at 12 m/s with 4 degrees of incidence: three summed
// normals, three lift and drag terms, the centre of pressure and the force added to the body.
// Target: < 300 ns.
//
// BM_GlideTestHeadless: assets/scenes/glide-test.json (four parts, three fixed joints, a
// ground box) run at 60 frames a second for 60 simulated seconds an iteration, the load left
// out. The `realtime` counter is simulated seconds per second of run time, one thread.
// Target: >= 500.
//
// BM_DefaultSceneHeadless/0, /1: assets/scenes/default.json as `make run` starts it, 60 s an
// iteration: the sailplane, the wind and thermals, the terrain, the spawners, the views, and the
// phone HUD (the flight panel, five dials, sliders, the map frame): /0 with the HUD shown, /1
// with it inactive, so the pair shows what the HUD costs a frame in which nothing on it moves.
// `realtime` as above. Target: >= 1000 with the HUD, close to the figure without it.
//
// BM_TrainerAirfieldHeadless: assets/scenes/airfield.json with the throttle slider at full, 60 s
// an iteration from the runway: the take-off run on three hinged wheels, the climb, the engine,
// four servos, seven effectors, the terrain and the chase camera; the phone HUD is hidden (its
// layout is the UI's cost, not the aircraft's) and channel 3 held at full. `realtime` as above.
// Target: >= 500.
//
// BM_Glide20FastBodyFarAway: the twenty sailplanes flown 60 s alone and then with a 1000 kg
// aerofoil box flying level at 200 m/s 5 km away, alternately in each iteration; `ratio` is the
// CPU time with the box over the CPU time without it, within one run. Target: <= 1.3.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "flight/FluidEffector3.h"
#include "input/InputManager.h"
#include "platform/core/Json.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {
namespace {

constexpr const char* kBoxWingScene = R"({
  "settings": { "fixedStep": 0.02, "gravity": [0, 0, 0] },
  "objects": [
    { "name": "Wing", "rotation": [-4, 0, 0],
      "components": [
        { "type": "RigidBody", "mass": 0.45, "velocity": [0, 0, 12] },
        { "type": "BoxCollider", "size": [2, 0.02, 0.2] },
        { "type": "MeshRenderer", "mesh": { "box": [2, 0.02, 0.2] } },
        { "type": "FluidEffector3" } ],
      "children": [
        { "name": "Aileron_L", "position": [-0.7, 0, -0.12], "rotation": [5, 0, 0],
          "components": [ { "type": "MeshRenderer", "mesh": { "box": [0.5, 0.01, 0.05] } } ] } ] }
  ]
})";

void BM_FluidEffectorForceStep(benchmark::State& state) {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Scene& scene = engine.NewScene();
    LoadSceneJson(scene, ParseJsonText(kBoxWingScene, "bench.json"), "bench.json");
    engine.Start();
    FluidEffector3* effector = scene.FindComponents<FluidEffector3>().front();
    // One real step, so the body's pose and velocity are those of a flying part.
    engine.Frame(0.02f);
    RigidBody* body = effector->rb.get();
    for (auto _ : state) {
        effector->onPhysicsStep();
        benchmark::DoNotOptimize(effector->cp);
        body->ClearPending();  // as each physics step does: the forces do not pile up
    }
}
BENCHMARK(BM_FluidEffectorForceStep);

// A scene flown headless for 60 s an iteration; `realtime` = simulated seconds per second.
// `prepare` runs on the started scene, after its first frame (which is not timed).
void FlyHeadless(benchmark::State& state, const char* scene, const char* watched,
                 void (*prepare)(Scene&) = nullptr) {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    constexpr int kFps = 60;
    constexpr int kSeconds = 60;
    const std::string path = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + scene;
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>(input, settings, 1);
        engine->LoadScene(path);
        if (prepare) {
            engine->Frame(1.0f / kFps);
            prepare(engine->scene());
        }
        state.ResumeTiming();
        for (int i = 0; i < kSeconds * kFps; ++i) engine->Frame(1.0f / kFps);
        simulated += kSeconds;
        state.PauseTiming();  // the teardown is not part of the flight
        benchmark::DoNotOptimize(engine->scene().FindPath(watched)->position());
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["realtime"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

void BM_GlideTestHeadless(benchmark::State& state) {
    FlyHeadless(state, "glide-test.json", "Sailplane/Fuselage");
}
BENCHMARK(BM_GlideTestHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Glide20Sailplanes(benchmark::State& state) {
    FlyHeadless(state, "glide-20.json", "Sailplane01/Fuselage");
}
BENCHMARK(BM_Glide20Sailplanes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fast aerodynamic body 5 km away (what it is: the fixture's own comment).
constexpr const char* kFastBoxFile = ALOFT_SOURCE_DIR "/tests/fixtures/physics/fast-box.json";

// CPU seconds of this thread (a core shared with other work stretches the wall clock, not this).
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds to fly `scene` (with the fast box added when `withBox`) for 60 s at 60 frames a
// second, the load and teardown left out.
double FlightSeconds(const char* scene, bool withBox) {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    const std::string path = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + scene;
    Engine engine(input, settings, 1);
    Json doc = ParseJsonFile(path);
    if (withBox) doc["objects"].push_back(ParseJsonFile(kFastBoxFile));
    LoadSceneJson(engine.NewScene(), doc, path);
    engine.Start();
    const double start = ThreadSeconds();
    for (int i = 0; i < 60 * 60; ++i) engine.Frame(1.0f / 60);
    return ThreadSeconds() - start;
}

void BM_Glide20FastBodyFarAway(benchmark::State& state) {
    double alone = 0.0, with = 0.0;
    for (auto _ : state) {
        alone += FlightSeconds("glide-20.json", false);
        with += FlightSeconds("glide-20.json", true);
    }
    state.counters["alone_ms"] = alone * 1e3 / static_cast<double>(state.iterations());
    state.counters["with_ms"] = with * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = with / alone;
}
BENCHMARK(BM_Glide20FastBodyFarAway)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DefaultSceneHeadless(benchmark::State& state) {
    if (state.range(0) == 0) {
        FlyHeadless(state, "default.json", "Aircraft/Sailplane/Fuselage");
        return;
    }
    FlyHeadless(state, "default.json", "Aircraft/Sailplane/Fuselage",
                [](Scene& s) { s.FindPath("HUD")->SetActive(false); });
}
BENCHMARK(BM_DefaultSceneHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrainerAirfieldHeadless(benchmark::State& state) {
    FlyHeadless(state, "airfield.json", "Trainer/Fuselage", [](Scene& s) {
        s.FindPath("HUD")->SetActive(false);  // the phone HUD's layout is not the aircraft's step
        InputManager::Instance->mobileInputs[2] = 1.0f;  // channel 3: full throttle
    });
}
BENCHMARK(BM_TrainerAirfieldHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace aloft
