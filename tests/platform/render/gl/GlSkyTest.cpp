#include "platform/render/gl/GlSky.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlView.h"
#include "platform/scene/Scene.h"
#include "platform/sdl/OffscreenContext.h"
#include "platform/sdl/Screenshot.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Canvas.h"
#include "tests/support/RenderPixels.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// The sky as the shaders define it, with the disc, worked out for every pixel: what the
// interpolated grid must match.
Vec3 ExpectedSky(const GlView& v, Vec3 dir) {
    const Vec3 sky = GlSky::SkyColor(v, dir);
    const float t = std::clamp((Vec3::Dot(dir, v.toSun) - GlShaders::kSunDiscOuter) /
                                   (GlShaders::kSunDiscInner - GlShaders::kSunDiscOuter),
                               0.0f, 1.0f);
    const Vec3 c = sky + (Vec3{1.0f, 0.98f, 0.92f} - sky) * (t * t * (3.0f - 2.0f * t));
    return {std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f)};
}

class GlSkyTest : public ::testing::Test {
protected:
    void SetUp() override {
        OffscreenContext probe(16, 16, 1);
        if (!probe.ok())
            GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << probe.error();
        scene = &f.NewScene();
        scene->CreateNode("Sun").SetEulerAngles({30, 0, 0});
        scene->FindPath("Sun")->AddComponent<Light>();
        SceneNode& node = scene->CreateNode("Camera");
        camera = &node.AddComponent<Camera>();
        path = (fs::temp_directory_path() /
                ("aloft-sky-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                   .string();
        f.Start();
    }
    void TearDown() override {
        Canvas::SetScreenSize(Canvas::kDefaultScreenWidth, Canvas::kDefaultScreenHeight);
        if (!path.empty()) fs::remove(path);
    }
    void Render(int w, int h) {
        width = w;
        height = h;
        Canvas::SetScreenSize(w, h);
        f.Frames(1);
        pixels = test::RenderPixels(*scene, w, h, 3, path);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        view = GlView::For(*camera, *scene, w, h);
        Mat4 view0 = view.view;
        view0.at(0, 3) = view0.at(1, 3) = view0.at(2, 3) = 0.0f;
        inverse = (view.projection * view0).Inverse();
    }
    // From the bottom-left, as the camera counts pixels.
    Vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)) *
                         3;
        return Vec3{float(pixels[i]), float(pixels[i + 1]), float(pixels[i + 2])} / 255.0f;
    }
    // The direction through a pixel's centre, as the shaders take it.
    Vec3 Ray(int x, int y) const {
        const float nx = (x + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
        const float ny = (y + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
        return (inverse.MultiplyPoint({nx, ny, 1}) - inverse.MultiplyPoint({nx, ny, -1}))
            .Normalized();
    }
    // Largest difference in levels of 255 from the expected sky over the pixels `where` picks.
    template <typename Where>
    float SkyError(Where where, int* checked = nullptr) const {
        float worst = 0.0f;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Vec3 dir = Ray(x, y);
                if (!where(dir)) continue;
                const Vec3 d = At(x, y) - ExpectedSky(view, dir);
                const float e = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
                worst = std::max(worst, e);
                ++n;
            }
        if (checked) *checked = n;
        return worst * 255.0f;
    }

    test::SceneFixture f;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    GlView view;
    Mat4 inverse;
};

TEST_F(GlSkyTest, AnEmptyViewIsTheSkyOfEveryDirection) {
    // The sun stands 30 degrees up towards -z: looking at it (pitch -30, heading 180) and
    // round it, rolled, steep, at a phone's aspect and a wide field of view.
    struct Case {
        const char* name;
        Vec3 euler;
        int w, h;
        float fov;
        bool sunInView;
    };
    const Case cases[] = {
        {"level, away from the sun", {0, 0, 0}, 320, 240, 60, false},
        {"at the sun", {-30, 180, 0}, 320, 240, 60, true},
        {"beside the sun, rolled", {-24, 165, 35}, 320, 240, 60, true},
        {"phone aspect, banked", {-12, 190, -20}, 390, 180, 60, true},
        {"straight up", {-90, 0, 0}, 320, 240, 60, false},
        {"rolled on its side", {0, 90, 90}, 240, 320, 60, false},
        {"wide, down over the land", {25, 150, 10}, 320, 240, 100, false},
        {"the sun at the edge", {-30, 152, 0}, 320, 240, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->FindPath("Camera")->SetEulerAngles(c.euler);
        camera->fieldOfView = c.fov;
        Render(c.w, c.h);
        int checked = 0;
        // Two levels of 255 from the interpolation, and half of one from rounding.
        EXPECT_LE(SkyError([](Vec3) { return true; }, &checked), 2.5f);
        EXPECT_EQ(checked, c.w * c.h);
        // The disc where the sun is, white against the blue.
        const Vec3 sun =
            camera->WorldToScreenPoint(camera->node().position() + view.toSun * 100.0f, c.w, c.h);
        const bool onScreen = sun.z > 0 && sun.x >= 0 && sun.x < c.w && sun.y >= 0 && sun.y < c.h;
        EXPECT_EQ(onScreen, c.sunInView);
        if (onScreen) {
            const Vec3 disc = At(static_cast<int>(sun.x), static_cast<int>(sun.y));
            EXPECT_GT(std::min({disc.x, disc.y, disc.z}), 0.9f);
        }
    }
}

TEST_F(GlSkyTest, SkyShowsBelowTheHorizonBeyondTheGroundsReach) {
    // High over a tile with a short far plane: the level ground drawn round the tile ends at
    // the far plane, some way below the horizon, and the sky's land haze shows between.
    SceneNode& land = scene->CreateNode("Tile");
    auto& tile = land.AddComponent<TerrainTile>();
    tile.size = {200, 10, 200};
    tile.resolution = 17;
    tile.flatRadius = 1000;
    tile.Build();
    SceneNode& node = *scene->FindPath("Camera");
    node.SetPosition({100, 1000, 100});
    camera->farClipPlane = 2000;
    for (float roll : {0.0f, 30.0f}) {
        SCOPED_TRACE(roll);
        node.SetEulerAngles({10, 0, roll});
        Render(320, 240);
        // Rays that meet the ground plane well past the far plane, or never.
        const auto beyond = [&](Vec3 dir) {
            if (dir.y >= 0.0f) return true;
            const float t = 1000.0f / -dir.y;
            return t * Vec3::Dot(dir, view.forward) > 1.1f * camera->farClipPlane;
        };
        int checked = 0;
        EXPECT_LE(SkyError(beyond, &checked), 2.5f);
        EXPECT_GT(checked, width * height / 2);
        // A good band of it, and the ground below.
        int below = 0;
        for (int y = 0; y < height; ++y)
            below += Ray(width / 2, y).y < -0.05f && beyond(Ray(width / 2, y));
        EXPECT_GT(below, 10);
        EXPECT_GT(SkyError([&](Vec3 dir) {
                      const float t = 1000.0f / -dir.y;
                      return dir.y < 0 && t * Vec3::Dot(dir, view.forward) < 0.8f * 2000.0f;
                  }),
                  10.0f);
    }
}

}  // namespace
}  // namespace aloft
