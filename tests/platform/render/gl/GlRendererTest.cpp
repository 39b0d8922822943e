#include "platform/render/gl/GlRenderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/OffscreenContext.h"
#include "platform/sdl/Screenshot.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/RenderPixels.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Rgb {
    float r, g, b;
};

// Renders through RenderSceneToPng and reads the file back.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        OffscreenContext probe(16, 16, 1);
        if (!probe.ok())
            GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << probe.error();
        Canvas::SetScreenSize(kWidth, kHeight);
        scene = &f.NewScene();
        path = (fs::temp_directory_path() /
                ("aloft-render-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                   .string();
    }
    void TearDown() override {
        Canvas::SetScreenSize(Canvas::kDefaultScreenWidth, Canvas::kDefaultScreenHeight);
        if (!path.empty()) fs::remove(path);
    }

    std::shared_ptr<Material> Paint(Color c) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->smoothness = 0.0f;
        return m;
    }
    SceneNode& AddMesh(const std::string& name, Mesh mesh, Color c, Vec3 at) {
        SceneNode& n = scene->CreateNode(name);
        n.SetPosition(at);
        auto& r = n.AddComponent<MeshRenderer>();
        r.mesh = std::make_shared<Mesh>(std::move(mesh));
        r.material = Paint(c);
        return n;
    }
    // The sun shines from behind a camera that looks along +z.
    Camera& AddSunAndCamera(Vec3 cameraAt, Vec3 cameraEuler) {
        scene->CreateNode("Sun").SetEulerAngles({30, 0, 0});
        scene->FindPath("Sun")->AddComponent<Light>();
        SceneNode& cam = scene->CreateNode("Camera");
        cam.SetPosition(cameraAt);
        cam.SetEulerAngles(cameraEuler);
        return cam.AddComponent<Camera>();
    }
    void Render() {
        f.Start();
        f.Frames(1);
        pixels = test::RenderPixels(*scene, kWidth, kHeight, 4, path);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    }
    // Screen pixels from the bottom-left, as the camera and the UI count them.
    Rgb At(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f};
    }
    Rgb AtWorld(const Camera& cam, Vec3 world) const {
        Vec3 p = cam.WorldToScreenPoint(world, kWidth, kHeight);
        return At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    test::SceneFixture f;
    Scene* scene = nullptr;
    std::string path;
    std::vector<uint8_t> pixels;
};

bool SkyBlue(Rgb c) {
    return c.b > c.r + 0.1f && c.b > c.g && c.b > 0.5f;
}
bool Green(Rgb c) {
    return c.g > c.r + 0.05f && c.g > c.b + 0.05f;
}
bool Red(Rgb c) {
    return c.r > 0.45f && c.r > 2.0f * c.g && c.r > 2.0f * c.b;
}

TEST_F(GlRendererTest, DrawsSkyGroundBoxAndText) {
    Camera& cam = AddSunAndCamera({0, 8, -40}, {5, 0, 0});
    AddMesh("Ground", MeshGen::Plane({4000, 4000}), {0.25f, 0.5f, 0.15f}, {0, 0, 0});
    AddMesh("Box", MeshGen::Box({6, 6, 6}), {0.9f, 0.1f, 0.05f}, {0, 3, 0});
    SceneNode& canvas = scene->CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    SceneNode& label = scene->CreateNode("Label", &canvas);
    auto& rect = label.AddComponent<RectTransform>();
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    rect.SetPivot({0, 1});
    rect.SetAnchoredPosition({10, -10});
    rect.SetSizeDelta({200, 40});
    auto& text = label.AddComponent<Text>();
    text.text = "ALT 120 m";
    text.fontSize = 28;
    text.color = {1, 1, 1};
    Render();

    for (int x = 0; x < kWidth; x += 16) {
        EXPECT_TRUE(SkyBlue(At(x, kHeight - 60))) << "sky at x " << x;
        EXPECT_TRUE(Green(At(x, 3))) << "ground at x " << x;
    }
    // The box's near face, lit by the sun behind the camera: its outside, not its inside.
    const Rgb face = AtWorld(cam, {0, 3, -3});
    EXPECT_TRUE(Red(face));
    EXPECT_GT(face.r, 0.6f);
    EXPECT_TRUE(Green(AtWorld(cam, {12, 0, 0})));  // beside the box

    // White glyph pixels inside the label's rectangle, and none in the sky beside it.
    const auto corners = rect.worldCorners();
    int inside = 0, outside = 0;
    for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[1].y); ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = At(x, y);
            if (c.r < 0.9f || c.g < 0.9f || c.b < 0.9f) continue;
            (x >= corners[0].x && x < corners[2].x ? inside : outside)++;
        }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRendererTest, OneSidedSurfacesShowOnlyTheirOutside) {
    // A plane faces +y: seen from above it is drawn, from below the sky shows through.
    AddSunAndCamera({0, 20, 0}, {90, 0, 0});
    AddMesh("Plane", MeshGen::Plane({50, 50}), {0.9f, 0.1f, 0.05f}, {0, 0, 0});
    Render();
    EXPECT_TRUE(Red(At(kWidth / 2, kHeight / 2)));

    scene->FindPath("Camera")->SetPosition({0, -20, 0});
    scene->FindPath("Camera")->SetEulerAngles({-90, 0, 0});
    Render();
    EXPECT_FALSE(Red(At(kWidth / 2, kHeight / 2)));
}

TEST_F(GlRendererTest, SecondCameraDrawsInItsRectangle) {
    Camera& main = AddSunAndCamera({0, 30, -200}, {-20, 0, 0});  // looking up into the sky
    (void)main;
    AddMesh("Ground", MeshGen::Plane({4000, 4000}), {0.25f, 0.5f, 0.15f}, {0, 0, 0});
    AddMesh("Roof", MeshGen::Box({40, 2, 40}), {0.9f, 0.1f, 0.05f}, {0, 1, 0});
    SceneNode& mapNode = scene->CreateNode("Map");
    mapNode.SetPosition({0, 500, 0});
    mapNode.SetEulerAngles({90, 0, 0});  // straight down, north up
    auto& map = mapNode.AddComponent<Camera>();
    map.orthographic = true;
    map.orthographicSize = 60;
    map.farClipPlane = 1000;
    map.depth = 1;
    map.rect = {0.7f, 0.05f, 0.25f, 0.3f};
    map.clearFlags = Camera::ClearFlags::SolidColor;
    auto& line = scene->CreateNode("Marker").AddComponent<LineRenderer>();
    line.positions = {{-50, 5, 50}, {50, 5, 50}};
    line.startWidth = line.endWidth = 4;
    line.material = Paint({1, 1, 0});
    Render();

    const auto r = map.PixelRect(kWidth, kHeight);
    EXPECT_TRUE(Red(At(r[0] + r[2] / 2, r[1] + r[3] / 2)));  // the roof below the map camera
    EXPECT_TRUE(Green(At(r[0] + 3, r[1] + 3)));              // ground in the map's corner
    EXPECT_TRUE(SkyBlue(At(r[0] - 4, r[1] + r[3] / 2)));     // just outside it: the main view's sky
    // The marker, 50 m north of the centre: on the map's upper part.
    const Rgb marker = AtWorld(map, {0, 5, 50});
    EXPECT_GT(marker.r, 0.8f);
    EXPECT_GT(marker.g, 0.8f);
    EXPECT_LT(marker.b, 0.3f);
}

// Below full scale the 3D view is drawn smaller and spread over the screen, while the UI drawn
// on top keeps its own pixels: exactly those it has at full scale. At half scale each pixel of
// the view covers a block of 2 x 2 on the screen, even along an edge that a full-scale frame
// blends within one block.
TEST_F(GlRendererTest, AScaledDownViewIsSpreadOverTheScreenAndTheUiStaysSharp) {
    Camera& cam = AddSunAndCamera({0, 0, 0}, {0, 0, 0});
    cam.clearFlags = Camera::ClearFlags::SolidColor;
    cam.backgroundColor = {0, 0, 0};
    // Its near face 19.5 m ahead, its right edge 0.3 m right of the middle: 3.2 pixels right of
    // the screen's middle (207.8 pixels a radian at a 60 degree field of view, 240 high).
    AddMesh("Box", MeshGen::Box({20, 20, 1}), {0.9f, 0.1f, 0.05f}, {-9.7f, 0, 20});
    SceneNode& canvas = scene->CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    SceneNode& panel = scene->CreateNode("Panel", &canvas);
    auto& rect = panel.AddComponent<RectTransform>();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition({201, 101});  // odd: its edges split the half-scale blocks
    rect.SetSizeDelta({60, 40});
    panel.AddComponent<Image>().color = {1, 1, 1};
    f.Start();
    f.Frames(1);

    auto index = [](int x, int y) {
        return (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
    };
    // The 2 x 2 block at (x, y), x and y even, in one colour.
    auto blockEven = [&](const std::vector<uint8_t>& frame, int x, int y) {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                for (int c = 0; c < 3; ++c)
                    if (frame[index(x + dx, y + dy) + c] != frame[index(x, y) + c]) return false;
        return true;
    };
    const std::vector<uint8_t> full = test::RenderPixels(*scene, kWidth, kHeight, 4, path, 1.0f);
    ASSERT_EQ(full.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    EXPECT_FALSE(blockEven(full, 162, 60));   // the edge at 163.2, blended in its block
    EXPECT_FALSE(blockEven(full, 200, 120));  // the panel's edge
    for (float scale : {0.5f, 0.6f}) {
        SCOPED_TRACE(scale);
        pixels = test::RenderPixels(*scene, kWidth, kHeight, 4, path, scale);
        ASSERT_EQ(pixels.size(), full.size());
        EXPECT_TRUE(Red(At(150, 60)));  // the view fills the screen, not a corner of it
        EXPECT_LT(At(175, 60).r, 0.05f);
        EXPECT_TRUE(Red(At(150, 20)));  // its lower edge 14 pixels up
        EXPECT_LT(At(150, 6).r, 0.05f);
        EXPECT_LT(At(kWidth - 3, kHeight - 3).r, 0.05f);
        // The panel, its edges and the black beside them, pixel for pixel as at full scale.
        for (int y : {100, 101, 120, 140, 141})
            for (int x = 190; x < 272; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(full[index(x, y) + c], pixels[index(x, y) + c]) << x << ", " << y;
        if (scale == 0.5f) {
            for (int y = 40; y < 80; y += 2)
                for (int x = 140; x < 190; x += 2)
                    ASSERT_TRUE(blockEven(pixels, x, y)) << x << ", " << y;
        }
    }
}

// Only where a later camera paints its whole rectangle may it hide what came before: one that
// clears only depth, or nothing, shows the main view wherever it has nothing to draw.
TEST_F(GlRendererTest, OverlayCamerasShowTheViewBelowWhereTheyDrawNothing) {
    for (auto flags : {Camera::ClearFlags::Depth, Camera::ClearFlags::Nothing,
                       Camera::ClearFlags::SolidColor, Camera::ClearFlags::Skybox}) {
        SCOPED_TRACE(static_cast<int>(flags));
        scene = &f.NewScene();
        AddSunAndCamera({0, 30, -200}, {-20, 0, 0});  // the sky
        SceneNode& overlayNode = scene->CreateNode("Overlay");
        overlayNode.SetPosition({0, 30, -220});  // level, at the red box ahead
        auto& overlay = overlayNode.AddComponent<Camera>();
        overlay.depth = 1;
        overlay.rect = {0.5f, 0.5f, 0.4f, 0.4f};
        overlay.clearFlags = flags;
        overlay.backgroundColor = {0, 0, 0};
        AddMesh("Box", MeshGen::Box({4, 4, 4}), {0.9f, 0.1f, 0.05f}, {0, 30, -200});
        Render();

        const auto r = overlay.PixelRect(kWidth, kHeight);
        EXPECT_TRUE(Red(At(r[0] + r[2] / 2, r[1] + r[3] / 2)));  // what the overlay sees
        const Rgb corner = At(r[0] + 2, r[1] + r[3] - 2);        // where it sees nothing
        if (flags == Camera::ClearFlags::SolidColor)
            EXPECT_LT(corner.r + corner.g + corner.b, 0.05f);
        else
            EXPECT_TRUE(SkyBlue(corner));  // the main view's sky, or the overlay's own
    }
}

// Graphics keep their order where they overlap however the pass groups its draws: text drawn
// before an opaque rectangle is hidden by it, text drawn after lies on it, and a text that
// could join the first one's draw lands above the rectangle all the same.
TEST_F(GlRendererTest, UiGraphicsKeepTheirOrderWhereTheyOverlap) {
    SceneNode& canvas = scene->CreateNode("Canvas");
    canvas.AddComponent<Canvas>();
    auto add = [&](const std::string& name, Vec2 at, Vec2 size) -> SceneNode& {
        SceneNode& n = scene->CreateNode(name, &canvas);
        auto& rect = n.AddComponent<RectTransform>();
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(at);
        rect.SetSizeDelta(size);
        return n;
    };
    auto text = [&](const std::string& name, Vec2 at) {
        auto& t = add(name, at, {200, 30}).AddComponent<Text>();
        t.text = "WWWW";
        t.fontSize = 24;
        t.color = {1, 1, 1};
    };
    text("Under", {10, 20});  // drawn first: the cover hides it
    add("Far", {10, 200}, {40, 30}).AddComponent<Image>().color = {0, 0, 1};
    text("FarText", {100, 200});  // the same font and size: the first draw's
    add("Cover", {0, 0}, {kWidth, 100}).AddComponent<Image>().color = {0.9f, 0.1f, 0.05f};
    text("Over", {10, 60});  // on the cover
    Render();

    auto whiteIn = [&](int y0, int y1) {
        int white = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = At(x, y);
                white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
            }
        return white;
    };
    EXPECT_EQ(whiteIn(0, 55), 0);    // "Under" is gone below the cover
    EXPECT_GT(whiteIn(60, 90), 60);  // "Over" lies on it
    EXPECT_GT(whiteIn(200, 230), 60);
    EXPECT_TRUE(Red(At(kWidth - 5, 30)));
    const Rgb far = At(20, 215);
    EXPECT_GT(far.b, 0.9f);
    EXPECT_LT(far.r, 0.1f);
}

TEST_F(GlRendererTest, TerrainStandsOnGroundThatReachesTheHorizon) {
    // Seen from outside the tile, low down: the hills rise above the horizon, and below the
    // horizon there is land all the way (no sky under the tile's edge).
    Camera& cam = AddSunAndCamera({100, 8, -150}, {0, 0, 0});
    cam.farClipPlane = 5000;
    SceneNode& land = scene->CreateNode("Tile");
    auto& tile = land.AddComponent<TerrainTile>();
    tile.size = {200, 60, 200};
    tile.resolution = 65;
    tile.hillScale = 120;
    tile.flatRadius = 0;
    tile.Build();
    // The highest sample that the camera sees over the near edge.
    Vec3 peak;
    for (int j = 0; j < tile.samplesZ(); ++j)
        for (int i = 0; i < tile.samplesX(); ++i) {
            const float h = tile.heights()[static_cast<size_t>(j * tile.samplesX() + i)];
            if (h > peak.y) peak = {i * 200.0f / 64, h, j * 200.0f / 64};
        }
    ASSERT_GT(peak.y, 20.0f);
    Render();

    const Vec3 p = cam.WorldToScreenPoint(peak + Vec3{0, -1, 0}, kWidth, kHeight);
    ASSERT_GT(p.y, kHeight / 2 + 5);  // above the horizon
    EXPECT_TRUE(Green(At(static_cast<int>(p.x), static_cast<int>(p.y))));
    for (int x = 0; x < kWidth; x += 16) {
        // Under the horizon: the tile's cliff or the level ground, never sky.
        EXPECT_FALSE(SkyBlue(At(x, kHeight / 2 - 12))) << "below the horizon at x " << x;
        EXPECT_TRUE(Green(At(x, 4))) << "level ground at x " << x;
        EXPECT_TRUE(SkyBlue(At(x, kHeight - 8))) << "sky at x " << x;
    }
}

TEST_F(GlRendererTest, WhatNoCameraCoversStaysDark) {
    // The screen is cleared only when the first camera leaves some of it unpainted.
    Camera& cam = AddSunAndCamera({0, 30, -200}, {-20, 0, 0});
    cam.rect = {0.0f, 0.0f, 0.5f, 1.0f};
    Render();
    EXPECT_TRUE(SkyBlue(At(kWidth / 4, kHeight / 2)));
    const Rgb uncovered = At(3 * kWidth / 4, kHeight / 2);
    EXPECT_LT(uncovered.r + uncovered.g + uncovered.b, 0.4f);
}

TEST_F(GlRendererTest, ShadowFollowsItsCasterFromFrameToFrame) {
    // One renderer, two frames: the box's shadow on the ground, then, with the box moved
    // aside, lit ground where the shadow was (the shadow map is only redrawn around its
    // casters, so older frames' depths must not show).
    scene->CreateNode("Sun").SetEulerAngles({90, 0, 0});  // straight down
    scene->FindPath("Sun")->AddComponent<Light>();
    SceneNode& camNode = scene->CreateNode("Camera");
    camNode.SetPosition({0, 30, -30});
    camNode.SetEulerAngles({45, 0, 0});
    Camera& cam = camNode.AddComponent<Camera>();
    // Ground that casts no shadow, or the map's drawn part would be all of it.
    AddMesh("Ground", MeshGen::Plane({200, 200}), {0.3f, 0.6f, 0.3f, 1}, {0, 0, 0})
        .GetComponent<MeshRenderer>()
        ->castShadows = false;
    SceneNode& box = AddMesh("Box", MeshGen::Box({4, 4, 4}), {0.8f, 0.2f, 0.2f, 1}, {0, 6, 0});
    f.Start();
    f.Frames(1);

    OffscreenContext context(kWidth, kHeight, 1);
    ASSERT_TRUE(context.ok());
    GlRenderer renderer;
    auto frame = [&] {
        context.BindForDrawing();
        renderer.Draw(*scene, kWidth, kHeight);
        context.Resolve();
        // Top row first, as the PNGs the other tests read.
        EXPECT_TRUE(renderer.ReadPixels(kWidth, kHeight, pixels));
    };
    auto brightness = [](Rgb c) { return c.r + c.g + c.b; };
    // Ground beside the box's shadow and under it (the box hides the ground just behind it).
    const Vec3 shadowed{0, 0, -1.5f}, beside{8, 0, -1.5f};
    frame();
    const float lit = brightness(AtWorld(cam, beside));
    EXPECT_LT(brightness(AtWorld(cam, shadowed)), 0.8f * lit) << "the box shades the ground";

    box.SetPosition({25, 6, 20});
    f.Frames(1);
    frame();
    EXPECT_NEAR(brightness(AtWorld(cam, shadowed)), lit, 0.05f * lit) << "no shadow left behind";
}

TEST_F(GlRendererTest, TerrainChunksShadeAsTheTileMeshDoes) {
    // The tile drawn from its height field (blocks, each with its own build of the shader, the
    // broad noise and the haze from the vertices) against the same ground as a plain mesh,
    // shaded wholly per pixel. Two planes, so that both have the same normals: gentle grass
    // on the left, a slope steep enough for rock on the right, seen from near and far.
    Camera& cam = AddSunAndCamera({200, 150, 20}, {30, 0, 0});
    cam.farClipPlane = 3000;
    SceneNode& land = scene->CreateNode("Tile");
    auto& tile = land.AddComponent<TerrainTile>();
    // Flat planes look the same at every mesh level; blocks inside the tile's edge too.
    constexpr int kSide = 33;
    tile.size = {400, 300, 400};
    std::vector<float> heights;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const float x = static_cast<float>(i) * 12.5f;
            heights.push_back(x < 200.0f ? 0.15f * x : 30.0f + 1.2f * (x - 200.0f));
        }
    tile.SetHeights(kSide, kSide, std::move(heights));
    Render();
    const std::vector<uint8_t> chunks = pixels;

    land.AddComponent<MeshRenderer>().mesh = tile.BuildMesh();
    f.Frames(1);
    const std::vector<uint8_t> mesh = test::RenderPixels(*scene, kWidth, kHeight, 4, path);
    ASSERT_EQ(mesh.size(), chunks.size());

    // Below the tile's far edge at its lowest, every pixel is the tile (beyond it, a cliff
    // stands in one picture and the level ground in the other).
    const int edgeRow = static_cast<int>(cam.WorldToScreenPoint({0, 0, 400}, kWidth, kHeight).y);
    ASSERT_GT(edgeRow, kHeight / 3);
    int ground = 0, far = 0, rocky = 0;
    double sum = 0.0;
    for (size_t i = 0; i < chunks.size(); i += 4) {
        const int row = kHeight - 1 - static_cast<int>(i / 4 / kWidth);  // from the bottom
        if (row > edgeRow - 4) continue;
        const Rgb c{chunks[i] / 255.0f, chunks[i + 1] / 255.0f, chunks[i + 2] / 255.0f};
        if (SkyBlue(c) || SkyBlue({mesh[i] / 255.0f, mesh[i + 1] / 255.0f, mesh[i + 2] / 255.0f}))
            continue;
        ++ground;
        float d = 0.0f;
        for (size_t k = 0; k < 3; ++k)
            d = std::max(d, std::abs(float(chunks[i + k]) - float(mesh[i + k])) / 255.0f);
        sum += d;
        if (d > 0.08f) ++far;
        if (std::abs(c.r - c.g) < 0.06f && std::abs(c.g - c.b) < 0.06f) ++rocky;  // grey
    }
    ASSERT_GT(ground, kWidth * kHeight / 3);
    EXPECT_GT(rocky, ground / 5) << "the steep slope shows rock";
    EXPECT_LT(sum / ground, 0.01) << "mean difference";
    EXPECT_LT(far, ground / 200) << "pixels that differ by more than 8%";
}

}  // namespace
}  // namespace aloft
