#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Time.h"
#include "platform/devices/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {
namespace {

// 1000 objects: 200 groups of a root and four children. Every object has a Spinner, every
// other one a HookRecorder too, and each group after the first holds a Spawner whose prefab
// refers into the previous group, so references resolve across the scene.
std::string SceneText() {
    Json objects = Json::array();
    for (int g = 0; g < 200; ++g) {
        auto object = [](const std::string& name, int i) {
            Json components = Json::array();
            components.push_back(
                {{"type", "Spinner"}, {"degreesPerSecond", 10 + i % 90}, {"axis", {0, 1, 0}}});
            if (i % 2 == 0) components.push_back({{"type", "HookRecorder"}});
            return Json{{"name", name}, {"position", {i, 0, -i}}, {"components", components}};
        };
        Json root = object("Group" + std::to_string(g), g * 5);
        if (g > 0)
            root["components"].push_back(
                {{"type", "Spawner"},
                 {"prefab", {{"ref", "Group" + std::to_string(g - 1) + "/Part0"}}},
                 {"interval", 0.5}});
        Json children = Json::array();
        for (int c = 0; c < 4; ++c)
            children.push_back(object("Part" + std::to_string(c), g * 5 + c + 1));
        root["children"] = children;
        objects.push_back(root);
    }
    return Json{{"settings", {{"fixedStep", 0.02}}}, {"objects", objects}}.dump(2);
}

struct Services {
    Time time;
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
};

// Each iteration loads into a fresh scene through `load`; building the empty scene and tearing
// the last one down are left out of the timing.
template <typename Load>
void LoadEachIteration(benchmark::State& state, Load load) {
    Services s;
    std::unique_ptr<Scene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.reset();
        scene = std::make_unique<Scene>(s.time, s.input, s.settings);
        state.ResumeTiming();
        load(*scene);
    }
}

// Text to a parsed document only.
void BM_SceneParse1000Objects(benchmark::State& state) {
    const std::string text = SceneText();
    for (auto _ : state) benchmark::DoNotOptimize(ParseJsonText(text, "bench.json"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SceneParse1000Objects)->Unit(benchmark::kMillisecond);

// A parsed document into a fresh scene: objects, components, fields, references. Target: < 100 ms.
void BM_SceneLoad1000Objects(benchmark::State& state) {
    const Json doc = ParseJsonText(SceneText(), "bench.json");
    size_t objects = 0;
    LoadEachIteration(state, [&](Scene& scene) {
        LoadSceneJson(scene, doc, "bench.json");
        objects = scene.nodeCount();
    });
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_SceneLoad1000Objects)->Unit(benchmark::kMillisecond);

// What loading a scene file costs end to end, from text in memory.
void BM_SceneParseAndLoad1000Objects(benchmark::State& state) {
    const std::string text = SceneText();
    LoadEachIteration(state, [&](Scene& scene) {
        LoadSceneJson(scene, ParseJsonText(text, "bench.json"), "bench.json");
    });
}
BENCHMARK(BM_SceneParseAndLoad1000Objects)->Unit(benchmark::kMillisecond);

// Loading grows with the count of assets, not its square (the ordered map's key lookups made
// 100 000 materials take 20 s).
void BM_SceneLoad100000Materials(benchmark::State& state) {
    std::string text = R"({"assets": {"materials": {)";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ", \"m" : "\"m") + std::to_string(i) + R"(": {"color": [1, 0.5, 0]})";
    text += "}}}";
    LoadEachIteration(state, [&](Scene& scene) {
        LoadSceneJson(scene, ParseJsonText(text, "bench.json"), "bench.json");
    });
}
BENCHMARK(BM_SceneLoad100000Materials)->Unit(benchmark::kMillisecond);

// A settings file of 100 000 keys opened (took 47 s while loading was quadratic).
void BM_SettingsOpen100000Keys(benchmark::State& state) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("aloft-bench-settings-" + std::to_string(::getpid()) + ".json");
    std::string text = R"({"version": 1, "values": {)";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string(i) + R"(": {"float": 1.5})";
    std::ofstream(path, std::ios::binary) << text << "}}";
    for (auto _ : state) {
        SettingsStore store(path);
        benchmark::DoNotOptimize(store.GetFloat("k99999"));
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SettingsOpen100000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace aloft
