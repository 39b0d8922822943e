#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(CameraTest, CullsByMaskAndLayerDistance) {
    Camera cam;
    cam.cullingMask = ~(1u << 5);  // everything but layer 5
    cam.layerCullDistances[8] = 100.0f;
    const Vec3 eye{0, 0, 0}, forward{0, 0, 1};
    struct Case {
        bool spherical;
        int layer;
        Vec3 point;
        float radius;
        bool culled;
    };
    const Case cases[] = {
        {false, 0, {0, 0, 5000}, 0, false},  // no cull distance: only the far plane limits it
        {false, 5, {0, 0, 10}, 0, true},     // masked out, however near
        {false, 8, {0, 0, 99}, 0, false},   {false, 8, {0, 0, 101}, 0, true},
        {false, 8, {0, 0, 101}, 2, false},   // its sphere reaches inside the limit
        {false, 8, {300, 0, 50}, 0, false},  // planar: only the depth along the view counts
        {true, 8, {300, 0, 50}, 0, true},    // spherical: the straight distance
        {true, 8, {0, 0, -99}, 0, false},    // behind the camera, within reach
        {false, 40, {0, 0, 1}, 0, true},     // no such layer
    };
    for (const Case& c : cases) {
        cam.layerCullSpherical = c.spherical;
        EXPECT_EQ(cam.Culls(c.layer, c.point, c.radius, eye, forward), c.culled)
            << "layer " << c.layer << " at (" << c.point.x << ", " << c.point.y << ", " << c.point.z
            << ") spherical " << c.spherical;
    }
}

TEST(CameraTest, MainIsTheTaggedCameraElseTheFirst) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    EXPECT_EQ(Camera::Main(s), nullptr);
    Camera& first = s.CreateNode("A").AddComponent<Camera>();
    SceneNode& b = s.CreateNode("B");
    Camera& second = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(s), &first);
    b.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(s), &second);
    b.SetActive(false);
    EXPECT_EQ(Camera::Main(s), &first);
}

TEST(CameraTest, ProjectsTheWorldWithoutMirroring) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& n = s.CreateNode("Cam");
    n.SetPosition({10, 2, 0});
    n.SetEulerAngles({0, 90, 0});  // looking along +x: world -z is on the right
    Camera& cam = n.AddComponent<Camera>();
    const int w = 200, h = 100;
    Vec3 centre = cam.WorldToScreenPoint({20, 2, 0}, w, h);
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    EXPECT_GT(cam.WorldToScreenPoint({20, 2, -1}, w, h).x, 100.0f);  // right of the view is right
    EXPECT_GT(cam.WorldToScreenPoint({20, 3, 0}, w, h).y, 50.0f);    // up is up
    EXPECT_LT(cam.WorldToScreenPoint({0, 2, 0}, w, h).z, 0.0f);      // behind

    // 60 degrees vertical: a point at 30 degrees above the axis lands on the top edge.
    Vec3 top = cam.WorldToScreenPoint({20, 2 + 10 * std::tan(3.14159265f / 6), 0}, w, h);
    EXPECT_NEAR(top.y, 100.0f, 1e-2f);

    cam.orthographic = true;
    cam.orthographicSize = 5;
    EXPECT_NEAR(cam.WorldToScreenPoint({500, 7, 0}, w, h).y, 100.0f,
                1e-3f);  // depth does not shrink it
}

TEST(CameraTest, RectIsClampedToTheScreen) {
    Camera cam;
    cam.rect = {0.75f, 0.05f, 0.22f, 0.3f};
    EXPECT_EQ(cam.PixelRect(1000, 500), (std::array<int, 4>{750, 25, 220, 150}));
    cam.rect = {0.9f, -0.5f, 0.5f, 1.0f};
    EXPECT_EQ(cam.PixelRect(1000, 500), (std::array<int, 4>{900, 0, 100, 250}));
    cam.rect = {2, 2, 1, 1};  // off the screen: still one pixel, never zero-sized
    auto r = cam.PixelRect(100, 100);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[3], 1);
}

}  // namespace
}  // namespace aloft
