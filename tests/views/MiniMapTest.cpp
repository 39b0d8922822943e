#include "views/MiniMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/Approx.h"
#include "tests/support/TapKey.h"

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

// A 200 m map of 20 squares (10 m each) over the glider at (30, -40): hills under its south-west
// part (a tile over x, z < 0), the plain elsewhere, and a course of two goals, one on the map and
// one 5 km east.
struct ReliefFixture : test::UiFixture {
    ReliefFixture() {
        LoadUi(R"({"name": "Frame", "components": [{"type": "RectTransform", "anchorMin": [1, 0],
                    "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-20, 20],
                    "sizeDelta": [200, 200]}],
                   "children": [{"name": "Relief", "components": [{"type": "RectTransform",
                                  "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]},
                                {"name": "Arrow", "components": [{"type": "RectTransform"}]}]})",
               R"({"name": "Hills", "position": [-1000, 0, -1000], "components": [
                    {"type": "TerrainTile", "size": [1000, 100, 1000], "seed": 2, "resolution": 129,
                     "hillScale": 60, "flatRadius": 0}]},
                  {"name": "GoalTemplate", "active": false, "components": [{"type": "GoalTrigger"}]},
                  {"name": "Tasks", "tag": "TaskManager", "components": [
                    {"type": "TaskManager", "goalMarkerTemplate": "GoalTemplate", "taskType": "pointArray",
                     "points": [[30, 300, 20], [5000, 300, -40]]}]},
                  {"name": "Glider", "tag": "Aircraft_Player", "position": [30, 500, -40],
                   "components": [{"type": "RigidBody", "useGravity": false}]},
                  {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CamControl"}]},
                  {"name": "MapCamera", "rotation": [90, 0, 0],
                   "components": [{"type": "Camera", "orthographic": true, "farClipPlane": 4000},
                                  {"type": "MiniMap", "mapCam": "MapCamera", "arrow": "HUD/Frame/Arrow",
                                   "relief": "HUD/Frame/Relief", "reliefCells": 20}]})");
    }
    MiniMap& map() { return *Node("MapCamera").GetComponent<MiniMap>(); }
    Color At(int column, int row) { return map().CellColor(column, row); }
};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kOrange{1.0f, 0.5f, 0.05f, 1.0f};
constexpr Color kPale{1.0f, 0.82f, 0.6f, 1.0f};

void ExpectCross(ReliefFixture& f, int column, int row, Color c) {
    for (const auto& [i, j] :
         {std::pair{column, row}, std::pair{column - 1, row}, std::pair{column + 1, row},
          std::pair{column, row - 1}, std::pair{column, row + 1}})
        EXPECT_EQ(c, f.At(i, j)) << "square " << i << ", " << j;
}

TEST(MiniMap, ReliefShadesTheGroundAndMarksTheLaunchAndTheGoals) {
    ReliefFixture f;
    f.Frames(1);
    EXPECT_FALSE(f.Node("MapCamera").GetComponent<Camera>()->enabled()) << "the squares cover it";
    // The plain to the north-east: level ground at height 0, all one colour.
    const Color plain = MiniMap::ReliefColor(0, 100, 0, 0);
    EXPECT_EQ(plain, f.At(15, 3));
    EXPECT_EQ(plain, f.At(18, 18));
    // The hills to the south-west: shaded square by square.
    std::vector<Color> seen;
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 12; ++row)
            if (std::find(seen.begin(), seen.end(), f.At(column, row)) == seen.end())
                seen.push_back(f.At(column, row));
    EXPECT_GT(seen.size(), 20u);
    // The launch under the aircraft, at the middle; the first goal 60 m north of it; the second,
    // 5 km east, not on the map and not the next one: not drawn.
    ExpectCross(f, 10, 10, kWhite);
    ExpectCross(f, 10, 16, kOrange);
    // 50 m east: the launch falls 5 squares behind to the west; Tab: the far goal is next, held
    // to the east edge, and the first turns pale.
    f.Node("Glider").SetPosition({80, 500, -40});
    test::TapKey keys;
    f.engine.SetInputBackend(&keys);
    keys.Tap("Tab");
    f.Frames(2);
    ExpectCross(f, 5, 10, kWhite);
    EXPECT_EQ(kOrange, f.At(19, 10));
    EXPECT_EQ(kOrange, f.At(18, 10));
    EXPECT_EQ(kPale, f.At(5, 16));
    EXPECT_EQ(plain, f.At(10, 16));
}

TEST(MiniMap, ReliefIsLitFromTheNorthWest) {
    const Color level = MiniMap::ReliefColor(0, 100, 0, 0);
    // Ground rising to the south-east faces the light; rising to the north-west, away from it.
    const Color facing = MiniMap::ReliefColor(0, 100, 0.2f, -0.2f);
    const Color away = MiniMap::ReliefColor(0, 100, -0.2f, 0.2f);
    EXPECT_GT(facing.g, level.g);
    EXPECT_LT(away.g, level.g);
    // Heights: green low, tan high (more red than green at the top).
    const Color top = MiniMap::ReliefColor(100, 100, 0, 0);
    EXPECT_LT(level.r, level.g);
    EXPECT_GT(top.r, top.g);
    // A map with no hills reads as low ground.
    EXPECT_EQ(level, MiniMap::ReliefColor(30, 0, 0, 0));
}

}  // namespace
}  // namespace aloft
