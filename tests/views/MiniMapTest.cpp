#include "views/MiniMap.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/Approx.h"

namespace aloft {
namespace {

using test::ExpectNear;

// The default scene's arrangement: a rig that hands the aircraft to the map, a map camera looking
// straight down, and an arrow in a HUD frame.
struct MapFixture : test::UiFixture {
    explicit MapFixture(const std::string& mapFields = "") {
        LoadUi(R"({"name": "Frame", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
                    "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-20, 20],
                    "sizeDelta": [200, 200]}],
                   "children": [{"name": "Arrow", "components": [{"type": "RectTransform"}]}]})",
               R"({"name": "Glider", "tag": "Aircraft_Player", "position": [30, 500, -40],
                   "components": [{"type": "RigidBody", "useGravity": false}]},
                  {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CamControl"}]},
                  {"name": "MapCamera", "rotation": [90, 0, 0],
                   "components": [{"type": "Camera", "orthographic": true, "farClipPlane": 4000},
                                  {"type": "MiniMap", "mapCam": "MapCamera", "arrow": "HUD/Frame/Arrow")" +
                   (mapFields.empty() ? "" : ", " + mapFields) + "}]}");
    }
    SceneNode& Glider() { return Node("Glider"); }
    SceneNode& MapCamera() { return Node("MapCamera"); }
    SceneNode& Arrow() { return Node("HUD/Frame/Arrow"); }
};

TEST(MiniMap, StaysOverTheAircraftAtItsOwnHeightNorthUp) {
    struct Case {
        const char* what;
        Vec3 position;
    };
    for (const Case c : {Case{"high", {30, 500, -40}}, Case{"low", {-250, 50, 90}}}) {
        SCOPED_TRACE(c.what);
        MapFixture f;
        f.Glider().SetPosition(c.position);
        f.Frames(1);
        ExpectNear({c.position.x, 3000, c.position.z}, f.MapCamera().position());
        // Looking straight down with world +z up the map, as the scene turned it.
        ExpectNear({0, -1, 0}, f.MapCamera().forward(), 1e-5f);
        ExpectNear({0, 0, 1}, f.MapCamera().up(), 1e-5f);
        EXPECT_FLOAT_EQ(f.MapCamera().GetComponent<Camera>()->orthographicSize, 100.0f);
    }
}

TEST(MiniMap, TheArrowPointsWhereTheAircraftHeads) {
    struct Case {
        float heading;
        Vec3 arrowUp;  // on the screen: x right, y up
    };
    const Case cases[] = {
        {0, {0, 1, 0}}, {90, {1, 0, 0}}, {180, {0, -1, 0}}, {225, {-0.7071f, -0.7071f, 0}}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.heading);
        MapFixture f;
        // Pitch and bank do not turn the arrow.
        f.Glider().SetEulerAngles({-20, c.heading, 35});
        f.Frames(1);
        ExpectNear(c.arrowUp, f.Arrow().up(), 1e-4f);
    }
}

TEST(MiniMap, ZoomIsTakenAtStartAndTheCameraFillsItsFrame) {
    MapFixture f(R"("camZoom": 250, "frame": "HUD/Frame")");
    f.Frames(1);
    Camera& map = *f.MapCamera().GetComponent<Camera>();
    EXPECT_FLOAT_EQ(map.orthographicSize, 250.0f);
    f.Node("MapCamera").GetComponent<MiniMap>()->camZoom = 20;
    f.Frames(1);
    EXPECT_FLOAT_EQ(map.orthographicSize, 250.0f);
    // 200 x 200 pixels, 20 in from the lower-right corner of 1280 x 720.
    EXPECT_NEAR(map.rect.x, 1060.0f / 1280.0f, 1e-6f);
    EXPECT_NEAR(map.rect.y, 20.0f / 720.0f, 1e-6f);
    EXPECT_NEAR(map.rect.w, 200.0f / 1280.0f, 1e-6f);
    EXPECT_NEAR(map.rect.h, 200.0f / 720.0f, 1e-6f);
    // A phone screen: still 200 x 200 pixels in its corner.
    Canvas::SetScreenSize(2340, 1080);
    f.Frames(1);
    EXPECT_NEAR(map.rect.x * 2340.0f, 2120.0f, 1e-3f);
    EXPECT_NEAR(map.rect.w * 2340.0f, 200.0f, 1e-3f);
    EXPECT_NEAR(map.rect.h * 1080.0f, 200.0f, 1e-3f);
}

}  // namespace
}  // namespace aloft
