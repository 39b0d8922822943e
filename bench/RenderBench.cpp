// Frame time of the OpenGL renderer on a sample flying scene: a generated 1 km terrain tile,
// a glider ahead of the camera with its shadow, ten thermal markers, twenty wind streams
// (trails), a smoke plume (particles), a mini-map camera and a UI panel of text and bars.
// Only GlRenderer::Draw and the wait for the GPU are timed; the scene steps in between.
//
// Set ALOFT_RENDER_BENCH_PNG=path to also write the last 1280x720 frame (the picture in
// docs/screenshot.png comes from it).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlTerrain.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/OffscreenContext.h"
#include "platform/settings/SettingsStore.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace aloft {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::shared_ptr<Material> Paint(Color c, float smoothness = 0.2f, bool transparent = false,
                                bool unlit = false) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->smoothness = smoothness;
    m->transparent = transparent;
    m->unlit = unlit;
    return m;
}

void Part(Scene& s, SceneNode& parent, const char* name, Mesh mesh,
          const std::shared_ptr<Material>& m, Vec3 at, Vec3 euler = {}) {
    SceneNode& n = s.CreateNode(name, &parent);
    n.SetLocalPosition(at);
    n.SetLocalEulerAngles(euler);
    auto& r = n.AddComponent<MeshRenderer>();
    r.mesh = std::make_shared<Mesh>(std::move(mesh));
    r.material = m;
}

// Moves the wind streams around: a steady drift with a slow swirl, like air over a ridge.
class Drift : public Component {
public:
    Vec3 velocity{0, 0, 6};
    float phase = 0;
    void onFrame() override {
        const float t = static_cast<float>(scene().time().time) + phase;
        node().Translate((velocity + Vec3{std::sin(t) * 2.0f, std::cos(t * 0.7f) * 1.5f, 0}) *
                         scene().time().deltaTime);
    }
};

RectTransform& UiRect(Scene& s, SceneNode& parent, const char* name, Vec2 anchor, Vec2 at,
                      Vec2 size) {
    SceneNode& n = s.CreateNode(name, &parent);
    auto& r = n.AddComponent<RectTransform>();
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetAnchoredPosition(at);
    r.SetSizeDelta(size);
    return r;
}

Text& Label(Scene& s, SceneNode& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size,
            std::string text, int fontSize, Text::Alignment alignment) {
    RectTransform& r = UiRect(s, parent, name, anchor, at, size);
    auto& t = r.node().AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = {1, 1, 1, 0.95f};
    return t;
}

void BuildSampleScene(Scene& s) {
    SceneNode& sun = s.CreateNode("Sun");
    sun.SetEulerAngles({34, 80, 0});
    sun.AddComponent<Light>();

    SceneNode& land = s.CreateNode("Tile");
    auto& tile = land.AddComponent<TerrainTile>();
    tile.seed = 2;
    tile.flatRadius = 60;
    land.AddComponent<MeshRenderer>().material = Paint({0.33f, 0.47f, 0.22f});
    tile.Build();
    const float site = tile.SampleHeight({500, 0, 500});

    // Clear of the ground everywhere near the camera.
    const Vec3 eye{470, 0, 380};
    float ground = site;
    for (float dx = -60; dx <= 60; dx += 10)
        for (float dz = -60; dz <= 60; dz += 10)
            ground = std::max(ground, tile.SampleHeight(eye + Vec3{dx, 0, dz}));
    SceneNode& cam = s.CreateNode("Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({eye.x, ground + 25, eye.z});
    cam.SetEulerAngles({7, 12, 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.farClipPlane = 10000;
    camera.nearClipPlane = 0.3f;

    // A glider of 3 m span some 9 m ahead, below the eye and banking to the right.
    SceneNode& glider = s.CreateNode("Glider");
    glider.SetPosition(cam.position() + cam.forward() * 9.0f + Vec3{0.8f, -2.2f, 0});
    glider.SetEulerAngles({4, 40, -22});
    auto white = Paint({0.93f, 0.93f, 0.95f}, 0.7f);
    auto red = Paint({0.85f, 0.12f, 0.08f}, 0.6f);
    Part(s, glider, "Fuselage", MeshGen::Capsule(0.09f, 1.6f, 2), white, {0, 0, 0});
    Part(s, glider, "Wing", MeshGen::WingSection(0.22f, 3.0f, 0.03f, 0.012f), white,
         {0, 0.06f, 0.18f});
    Part(s, glider, "Tail", MeshGen::WingSection(0.12f, 0.7f, 0.012f), red, {0, 0.04f, -0.72f});
    Part(s, glider, "Fin", MeshGen::WingSection(0.14f, 0.32f, 0.012f), red, {0, 0.18f, -0.72f},
         {0, 0, 90});
    Part(s, glider, "Canopy", MeshGen::Sphere(0.07f), Paint({0.2f, 0.3f, 0.45f, 0.7f}, 0.95f, true),
         {0, 0.07f, 0.3f});

    // Thermal markers: tall lines from the ground to the cloud base, coloured by strength.
    const Vec3 thermals[] = {{620, 0, 640}, {380, 0, 700}, {720, 0, 520}, {300, 0, 480},
                             {540, 0, 860}, {820, 0, 780}, {180, 0, 820}, {660, 0, 980},
                             {450, 0, 560}, {900, 0, 420}};
    for (size_t i = 0; i < std::size(thermals); ++i) {
        auto& line = s.CreateNode("TM_" + std::to_string(i)).AddComponent<LineRenderer>();
        const float h = tile.SampleHeight(thermals[i]);
        line.positions = {{thermals[i].x, h, thermals[i].z},
                          {thermals[i].x, h + 700, thermals[i].z}};
        line.startWidth = line.endWidth = 2;
        const float strength = static_cast<float>(i % 4) / 3.0f;
        line.material = Paint({1.0f, 0.85f - 0.5f * strength, 0.2f, 0.55f}, 0, true, true);
        line.castShadows = line.receiveShadows = false;
    }

    // Wind streams around the camera.
    for (int i = 0; i < 20; ++i) {
        SceneNode& n = s.CreateNode("WS_" + std::to_string(i));
        const float a = static_cast<float>(i) * 2.4f;
        n.SetPosition(cam.position() + Vec3{std::sin(a) * (15.0f + i * 3.0f),
                                            std::cos(a * 1.3f) * 8.0f, 20.0f + i * 6.0f});
        auto& drift = n.AddComponent<Drift>();
        drift.phase = a;
        auto& trail = n.AddComponent<TrailRenderer>();
        trail.time = 3;
        trail.startWidth = 0.5f;
        trail.endWidth = 0.2f;
        trail.colorRamp = ColorRamp({{0, {0.8f, 0.93f, 1.0f}}}, {{0, 0.7f}, {1, 0}});
    }

    // Smoke from a fire on the launch site.
    SceneNode& smoke = s.CreateNode("Smoke");
    smoke.SetPosition({520, site, 520});
    smoke.SetEulerAngles({-90, 0, 0});
    auto& ps = smoke.AddComponent<ParticleSystem>();
    ps.startSpeed = 2.5f;
    ps.startSize = 3;
    ps.endSizeMultiplier = 4;
    ps.emissionRate = 25;
    ps.startLifetime = 6;
    ps.startColor = {0.85f, 0.85f, 0.85f, 0.45f};
    ps.colorOverLifetime = ColorRamp({{0, {1, 1, 1}}}, {{0, 1}, {1, 0}});

    // Mini-map: straight down from high above, north up.
    SceneNode& map = s.CreateNode("MapCamera");
    map.SetPosition({glider.position().x, 3000, glider.position().z});
    map.SetEulerAngles({90, 0, 0});
    auto& mapCam = map.AddComponent<Camera>();
    mapCam.orthographic = true;
    mapCam.orthographicSize = 250;
    mapCam.farClipPlane = 4000;
    mapCam.depth = 1;
    mapCam.rect = {0.8f, 0.66f, 0.18f, 0.32f};

    // Flight information panel.
    SceneNode& canvas = s.CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = UiRect(s, canvas, "Panel", {0, 1}, {150, -70}, {280, 120});
    panel.node().AddComponent<Image>().color = {0, 0, 0, 0.35f};
    Label(s, panel.node(), "Alt", {0.5f, 0.5f}, {0, 30}, {260, 30}, "ALT  86 m", 22,
          Text::Alignment::MiddleLeft);
    Label(s, panel.node(), "Speed", {0.5f, 0.5f}, {0, 0}, {260, 30}, "SPD  38 km/h", 22,
          Text::Alignment::MiddleLeft);
    Label(s, panel.node(), "Vario", {0.5f, 0.5f}, {0, -30}, {260, 30}, "VARIO  +1.4 m/s", 22,
          Text::Alignment::MiddleLeft);
    auto& climb = UiRect(s, canvas, "Climb", {1, 0.5f}, {-30, -60}, {18, 160});
    auto& bar = climb.node().AddComponent<Image>();
    bar.color = {0.2f, 0.9f, 0.35f, 0.85f};
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Vertical;
    bar.SetFillAmount(0.45f);
    auto& dial = UiRect(s, canvas, "Dial", {0, 0}, {90, 90}, {140, 140});
    auto& face = dial.node().AddComponent<Image>();
    face.color = {0, 0, 0, 0.35f};
    face.type = Image::Type::Filled;
    face.fillMethod = Image::FillMethod::Radial360;
    face.fillOrigin = 0;
    face.SetFillAmount(0.75f);
    auto& needle = UiRect(s, dial.node(), "Needle", {0.5f, 0.5f}, {0, 0}, {4, 60});
    needle.SetPivot({0.5f, 0});
    needle.node().SetLocalEulerAngles({0, 0, -35});
    needle.node().AddComponent<Image>().color = {1, 0.85f, 0.2f, 1};
    Label(s, canvas, "Hint", {0.5f, 0}, {0, 30}, {400, 30}, "Thermal 200 m ahead \xE2\x86\x91", 20,
          Text::Alignment::MiddleCenter);
}

void BM_RenderSampleScene(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    OffscreenContext context(kWidth, kHeight, samples);
    if (!context.ok()) {
        state.SkipWithError(("no OpenGL 3.3 context: " + context.error()).c_str());
        return;
    }
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Canvas::SetScreenSize(kWidth, kHeight);
    Scene& scene = engine.NewScene();
    BuildSampleScene(scene);
    engine.Start();
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60.0f);  // trails and smoke build up
    GlRenderer renderer;
    for (int i = 0; i < 3; ++i) {  // warm up: shaders, atlases and meshes reach the GPU
        context.BindForDrawing();
        renderer.Draw(scene, kWidth, kHeight);
        glFinish();
    }
    for (auto _ : state) {
        state.PauseTiming();
        engine.Frame(1.0f / 60.0f);
        state.ResumeTiming();
        context.BindForDrawing();
        renderer.Draw(scene, kWidth, kHeight);
        context.Resolve();
        glFinish();
    }
    state.SetLabel(context.Description());
    if (const char* png = std::getenv("ALOFT_RENDER_BENCH_PNG"); png && *png && samples > 1) {
        std::vector<uint8_t> rgba;
        if (renderer.ReadPixels(kWidth, kHeight, rgba))
            GlRenderer::WritePng(png, kWidth, kHeight, rgba);
    }
}

// 1: no multisampling (the window's default framebuffer); 4: the screenshot path.
BENCHMARK(BM_RenderSampleScene)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU seconds of every thread of the process (llvmpipe draws on several).
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The scene `make run` flies: 6 km of terrain at 513 samples a side and the plain beyond it,
// the follow view of the sailplane, the mini-map's camera, the phone HUD. No multisampling.
// Argument 0: as shipped; 1: the map camera switched off, to show its share. The counter
// cpu_ms is the CPU time of all the process's threads per frame (the render's only).
// The default scene's frame with the 3D view drawn at range(0) / 100 of the screen each way,
// map included: what each level of the render scale costs.
void RenderDefaultScene(benchmark::State& state, bool withMap, float sceneScale);

void BM_RenderDefaultScene(benchmark::State& state) {
    RenderDefaultScene(state, state.range(0) != 1, 1.0f);
}
BENCHMARK(BM_RenderDefaultScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderDefaultSceneAtScale(benchmark::State& state) {
    RenderDefaultScene(state, true, static_cast<float>(state.range(0)) / 100.0f);
}
BENCHMARK(BM_RenderDefaultSceneAtScale)
    ->Arg(100)
    ->Arg(85)
    ->Arg(71)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void RenderDefaultScene(benchmark::State& state, bool withMap, float sceneScale) {
    OffscreenContext context(kWidth, kHeight, 1);
    if (!context.ok()) {
        state.SkipWithError(("no OpenGL 3.3 context: " + context.error()).c_str());
        return;
    }
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Canvas::SetScreenSize(kWidth, kHeight);
    engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
    if (!withMap)
        if (SceneNode* map = engine.scene().FindPath("MapCamera")) map->SetActive(false);
    GlRenderer renderer;
    for (int i = 0; i < 3; ++i) {
        context.BindForDrawing();
        renderer.Draw(engine.scene(), kWidth, kHeight, sceneScale);
        glFinish();
    }
    double cpu = 0.0;
    // The same frame every time (the sailplane 2 s after the launch): a flight that went on
    // would show other ground at each run's length, and the figures would drift with it.
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        context.BindForDrawing();
        renderer.Draw(engine.scene(), kWidth, kHeight, sceneScale);
        context.Resolve();
        glFinish();
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
    // The terrain's vertex and index buffers (the software renderer keeps them in memory).
    state.counters["terrain_MiB"] =
        benchmark::Counter(static_cast<double>(GlTerrain::BufferBytes()) / (1 << 20));
    // The process's resident memory now and at its peak, the scene loaded and drawn: the peak
    // is the whole process's, so it speaks for this benchmark when it runs alone.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] =
        benchmark::Counter(static_cast<double>(usage.ru_maxrss) / 1024);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    state.counters["rss_MiB"] = benchmark::Counter(
        static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20));
    state.SetLabel(context.Description());
}

}  // namespace
}  // namespace aloft
