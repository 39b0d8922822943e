#include <benchmark/benchmark.h>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {
namespace {

// The cheapest component with real hooks: what is left per frame is the loop's own cost.
class Tick : public Component {
public:
    int steps = 0;
    int frames = 0;
    void onPhysicsStep() override { ++steps; }
    void onFrame() override { ++frames; }
};

enum Shape { kFlat, kTree, kChain };

// 1000 nodes, one Tick each: flat (all roots), a tree 10 × 10 × 10 deep, or one chain 1000 deep.
void Build(Scene& scene, Shape shape) {
    constexpr int kNodes = 1000;
    if (shape == kFlat) {
        for (int i = 0; i < kNodes; ++i) scene.CreateNode("N").AddComponent<Tick>();
    } else if (shape == kTree) {
        for (int i = 0; i < 10; ++i) {
            SceneNode& a = scene.CreateNode("A");
            a.AddComponent<Tick>();
            for (int j = 0; j < 9; ++j) {
                SceneNode& b = scene.CreateNode("B", &a);
                b.AddComponent<Tick>();
                for (int k = 0; k < 10; ++k) scene.CreateNode("C", &b).AddComponent<Tick>();
            }
        }
    } else {
        SceneNode* parent = nullptr;
        for (int i = 0; i < kNodes; ++i) {
            parent = &scene.CreateNode("N", parent);
            parent->AddComponent<Tick>();
        }
    }
}

// One frame with exactly one 0.02 s fixed step. Target (flat): < 50 µs.
void BM_LoopFrame1000Components(benchmark::State& state) {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Build(engine.NewScene(), static_cast<Shape>(state.range(0)));
    engine.Start();
    for (auto _ : state) engine.Frame(0.02f);
    state.counters["steps/frame"] = benchmark::Counter(
        static_cast<double>(engine.time().fixedStepCount) / engine.time().frameCount);
    state.SetLabel(state.range(0) == kFlat   ? "flat"
                   : state.range(0) == kTree ? "tree 10x10x10"
                                             : "chain 1000 deep");
}
BENCHMARK(BM_LoopFrame1000Components)
    ->Arg(kFlat)
    ->Arg(kTree)
    ->Arg(kChain)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aloft
