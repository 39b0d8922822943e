// Atmosphere: one frame's wind work of a Wind, over few tiles and over many.
//
// BM_WindPass/N: Wind::onFrame (the thermal respawn check and the wind pass) for 100
// aerodynamic parts and 64 thermal slots over N equal 1 km tiles (2 x 2 or 20 x 20). The parts
// sit 20 to 400 m above the ground at random within 1 km of the player at the centre, where the
// thermals are placed; each part costs three height lookups and one pass over the thermals. The
// `thermals` counter is the number of slots that hold a thermal; the ground round the centre,
// where the parts and thermals are, is the same in both layouts. Target: < 0.3 ms a frame, and
// the 400-tile figure within 20% of the 4-tile one (the tile lookup must not grow with tiles).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "atmosphere/Wind.h"
#include "flight/FluidEffector3.h"
#include "platform/core/Random.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/render/Light.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {
namespace {

constexpr float kTileMetres = 1000.0f;

void BM_WindPass(benchmark::State& state) {
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Scene& scene = engine.NewScene();

    SceneNode& terrain = scene.CreateNode("Terrain");
    const float half = 0.5f * kTileMetres * static_cast<float>(side);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            SceneNode& n = scene.CreateNode("Tile", &terrain);
            n.SetPosition({static_cast<float>(i) * kTileMetres - half, 0.0f,
                           static_cast<float>(j) * kTileMetres - half});
            auto& tile = n.AddComponent<TerrainTile>();
            tile.size = {kTileMetres, 150.0f, kTileMetres};
            tile.resolution = 65;
            // The same ground round the centre in both layouts, so the thermals land alike.
            tile.seed = 1 + (i - side / 2 + 50) * 100 + (j - side / 2 + 50);
            tile.Build();
        }
    }
    SceneNode& sun = scene.CreateNode("Sun");
    sun.SetEulerAngles({60.0f, 30.0f, 0.0f});
    sun.AddComponent<Light>();
    SceneNode& player = scene.CreateNode("Player");

    SceneNode& air = scene.CreateNode("Air");
    Wind& wind = air.AddComponent<Wind>();
    wind.terrainContainer = &terrain;
    wind.player = &player;
    wind.sun = sun.GetComponent<Light>();
    // 64 columns of 20 to 40 m radius in the square of 980 m round the player: room for all.
    wind.numOfThermals = 64;
    wind.thermalRespawnRad = 1400;
    wind.thermalRadMin = 20;
    wind.thermalRadMax = 41;
    wind.testThermalCurve.AddKey(0.0f, 0.0f);
    wind.testThermalCurve.AddKey(1.0f, 1.0f);
    wind.testThermalCurveY.AddKey(0.0f, 1.0f);
    wind.testThermalCurveY.AddKey(1.0f, 0.5f);
    wind.windSpd = 10.0f;  // knots
    wind.SetWindDir(270.0f);

    // The parts: bare effectors, which the wind pass only reads the position of and writes.
    Random random(11);
    for (int k = 0; k < 100; ++k) {
        SceneNode& n = scene.CreateNode("Part");
        n.SetPosition({random.Range(-1000.0f, 1000.0f), 0.0f, random.Range(-1000.0f, 1000.0f)});
        n.AddComponent<FluidEffector3>();
    }
    wind.SetThermals(true);  // the start-up: parts, tiles, thermals
    for (FluidEffector3* fe : scene.FindComponents<FluidEffector3>()) {
        const Vec3 p = fe->node().position();
        fe->node().SetPosition(
            {p.x, wind.SampleTerrainHeight(p) + random.Range(20.0f, 400.0f), p.z});
    }

    for (auto _ : state) {
        wind.onFrame();
        benchmark::DoNotOptimize(Wind::globalWind);
    }
    int active = 0;
    for (const Wind::Thermal& t : wind.thermal()) active += t.active ? 1 : 0;
    state.counters["thermals"] = active;
    state.counters["parts"] = wind.numFluidEff();
    state.counters["tiles"] = wind.numOfTerrains();
}
BENCHMARK(BM_WindPass)->Arg(4)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aloft
