/*
 * Checks the Wind component through real scenes: a test lays down terrain tiles with plane
 * surfaces, starts a Wind, then compares the air at chosen points with values worked out by hand.
 * Tiles and wind settings go in first, because SetThermals completes the start-up and converts the
 * speed; onFrame then makes a wind pass, and GetWorldPosWind or SampleTerrainHeight answers
 * queries. Wind::globalWind is static and so shared between components, and loading or making a
 * new scene goes through the SceneFixture. The later tests load scenes from JSON text, to cover
 * refused settings, the wind handed to aerodynamic parts, telemetry, and flight in calm air.
 */
#include "atmosphere/Wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flight/FluidEffector3.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneDump.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Gives each test a fresh scene and the helpers that fill it. Tests that loop over layouts call
// f.NewScene() themselves, so that tiles from one case can't answer queries in the next.
class WindTest : public ::testing::Test {
protected:
    WindTest() { f.NewScene(); }

    // Adds a Wind with its default settings and does not start it, so the caller can still choose
    // the unit, speed and direction before the one-time conversion.
    Wind& MakeWind() {
        SceneNode& n = f.scene().CreateNode("Wind");
        return n.AddComponent<Wind>();
    }
    // A tile whose height (metres above its base) is a plane: h0 at its corner, rising by
    // slopeX per metre along x and slopeZ along z.
    TerrainTile& MakeTile(Vec3 corner, Vec3 size, float h0, float slopeX = 0.0f,
                          float slopeZ = 0.0f) {
        SceneNode& n = f.scene().CreateNode("Tile" + std::to_string(f.scene().nodeCount()));
        n.SetPosition(corner);
        auto& t = n.AddComponent<TerrainTile>();
        t.size = size;
        std::vector<float> h;
        // x runs fastest, so the four corner heights go in row by row along z. With h0 96, slopeX
        // 2/3 and a 30 m tile they are 96, 116, 96, 116; swapping the loops would turn the slope
        // to run along z.
        for (float z : {0.0f, size.z})
            for (float x : {0.0f, size.x}) h.push_back(h0 + slopeX * x + slopeZ * z);
        t.SetHeights(2, 2, h);
        return t;
    }
    // Starts the wind as the settings component would: speed in its unit, then thermals off.
    Wind& StartWind(float speed, Wind::SpdUnit unit = Wind::SpdUnit::ms,
                    Vec3 dir = {1.0f, 0.0f, 0.0f}) {
        Wind& w = MakeWind();
        // These fields must be set before SetThermals: start-up converts windSpd from speedUnits
        // once, and a value written straight into the field later would not be converted.
        w.speedUnits = unit;
        w.windSpd = speed;
        w.windDir = dir;
        w.SetThermals(false);
        w.onFrame();  // one wind pass: this frame's speed
        return w;
    }
    test::SceneFixture f;
};

// The angle names where the wind comes from, so windDir is the negative of (sin, cos) in x and z:
// at 90 degrees the wind comes from +x and blows toward -x.
TEST_F(WindTest, DirectionIsWhereTheWindComesFromMeasuredFromZTowardX) {
    Wind& w = MakeWind();
    struct Case {
        float degrees;
        Vec3 blowsToward;
    };
    for (const Case& c : {Case{0.0f, {0.0f, 0.0f, -1.0f}}, Case{90.0f, {-1.0f, 0.0f, 0.0f}},
                          Case{180.0f, {0.0f, 0.0f, 1.0f}}, Case{270.0f, {1.0f, 0.0f, 0.0f}}}) {
        w.SetWindDir(c.degrees);
        SCOPED_TRACE(c.degrees);
        test::ExpectNear(c.blowsToward, w.windDir);
    }
    Log::Capture log;
    // A NaN angle must leave a usable unit direction, since NaN in windDir would spread to the
    // computed wind. The expected +x is also what the 270 degree case left behind.
    w.SetWindDir(NAN);
    test::ExpectNear({1.0f, 0.0f, 0.0f}, w.windDir);
    EXPECT_TRUE(log.Contains("wind direction"));
}

TEST_F(WindTest, SpeedsBecomeMetresPerSecondAtStartUpAndInEverySetterCallAfterIt) {
    struct Case {
        Wind::SpdUnit unit;
        float given;
        float ms;
    };
    // Expected values are the given speed divided by the unit's factor: 10 / 1.94 = 5.1546 for
    // knots and 36 / 3.6 = 10 for km/h, while m/s passes through.
    for (const Case& c :
         {Case{Wind::SpdUnit::knots, 10.0f, 5.1546f}, Case{Wind::SpdUnit::kph, 36.0f, 10.0f},
          Case{Wind::SpdUnit::ms, 7.0f, 7.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        Wind& w = MakeWind();
        w.speedUnits = c.unit;
        w.SetWindSpd(c.given);  // before start-up: kept in the unit, converted once by it
        EXPECT_FLOAT_EQ(c.given, w.windSpd);
        w.SetWindDir(270.0f);
        w.SetThermals(false);
        EXPECT_NEAR(c.ms, w.windSpd, 1e-4f);
        // No onFrame has run here, so this also shows that start-up itself publishes globalWind,
        // as direction times converted speed.
        test::ExpectNear({c.ms, 0.0f, 0.0f}, Wind::globalWind, 1e-4f);
        // The same call now converts at once, because start-up is over and nothing later would do
        // it.
        w.SetWindSpd(c.given);
        EXPECT_NEAR(c.ms, w.windSpd, 1e-4f);
    }
    EXPECT_FLOAT_EQ(1.94f, Wind::msToKnots);
    EXPECT_FLOAT_EQ(3.6f, Wind::msToKph);
}

TEST_F(WindTest, StartUpRunsOnceSoASecondSetThermalsChangesNothing) {
    Wind& w = MakeWind();
    w.windSpd = 10.0f;  // knots
    EXPECT_FALSE(w.initComplete());
    w.SetThermals(false);
    ASSERT_TRUE(w.initComplete());
    // The default unit is knots, so this is 10 / 1.94 = 5.15; a second conversion would bring it
    // down to about 2.66.
    const float ms = w.windSpd;
    w.SetThermals(true);
    EXPECT_FALSE(w.thermals);
    EXPECT_FLOAT_EQ(ms, w.windSpd);  // not converted a second time
}

TEST_F(WindTest, LevelGroundGivesTheBaseWindAtAnyHeightAndNoneOnOrBelowTheGround) {
    MakeTile({0.0f, 0.0f, 0.0f}, {1000.0f, 100.0f, 1000.0f}, 40.0f);
    Wind& w = StartWind(6.0f);
    for (float above : {0.5f, 10.0f, 300.0f})
        test::ExpectNear({6.0f, 0.0f, 0.0f}, w.GetWorldPosWind({500.0f, 40.0f + above, 500.0f}),
                         1e-4f);
    // A height of exactly zero above the ground counts as on it, so the boundary itself is still
    // air.
    for (float above : {0.0f, -0.3f, -50.0f})
        test::ExpectNear(Vec3::Zero(), w.GetWorldPosWind({500.0f, 40.0f + above, 500.0f}));
}

// windDir +x at 5 m/s, p 10 m above the ground, the ground 100 m at the upwind sample point
// (10 m upwind) and 110 m at the downwind one (5 m downwind); then the same heights swapped.
TEST_F(WindTest, WorkedSlopeAndLeeCases) {
    struct Case {
        const char* name;
        float h0, slope;
        Vec3 expected;
    };
    // The expected climb per metre is the ground's slope divided by g = 1 + 10 / 2.5 = 5, so 0.667
    // / 5 = 0.133. Upslope, 0.661 / 4.956 gives that ratio at the full 5 m/s; in the lee the ratio
    // is the same but downward, and the speed drops to about 3.77 m/s.
    for (const Case& c : {Case{"upslope", 96.0f, 2.0f / 3.0f, {4.956f, 0.661f, 0.0f}},
                          Case{"lee", 114.0f, -2.0f / 3.0f, {3.733f, -0.498f, 0.0f}}}) {
        SCOPED_TRACE(c.name);
        // Without a new scene both tiles would cover the same ground, and the earlier one wins an
        // overlap.
        f.NewScene();
        MakeTile({0.0f, 0.0f, 0.0f}, {30.0f, 200.0f, 30.0f}, c.h0, c.slope);
        Wind& w = StartWind(5.0f);
        const float ground = c.h0 + c.slope * 16.0f;
        // Guards the setup: x = 6 is the upwind sample point, 10 m before p at x = 16, so 96 + 4 =
        // 100 upslope and 114 - 4 = 110 in the lee.
        EXPECT_NEAR(c.h0 + c.slope * 6.0f, c.slope > 0 ? 100.0f : 110.0f, 1e-4f);
        test::ExpectNear(c.expected, w.GetWorldPosWind({16.0f, ground + 10.0f, 15.0f}), 1e-3f);
    }
}

TEST_F(WindTest, TheSlopesPullFadesWithHeightAndFasterInLighterWind) {
    // A 1 in 5 slope rising downwind, wide enough for every sample point.
    auto tilt = [&](float speed, float above) {
        f.NewScene();
        // The corner lies 5000 m upwind of x = 0, so the ground there is 1000 + 0.2 * 5000 = 2000
        // m, the height that the query below adds to.
        MakeTile({-5000.0f, 0.0f, -5000.0f}, {10000.0f, 3000.0f, 10000.0f}, 1000.0f, 0.2f);
        Wind& w = StartWind(speed);
        const Vec3 v = w.GetWorldPosWind({0.0f, 2000.0f + above, 0.0f});
        EXPECT_NEAR(speed, v.Length(), 1e-3f) << "upslope flow keeps the full speed";
        // The sine of the climb angle, which allows comparison between different wind speeds.
        return v.y / v.Length();
    };
    // At 5 m/s g is 1 + height / 2.5, so the slope of 0.2 shrinks to about 0.192, 0.022 and 0.0025
    // at these three heights.
    const float low = tilt(5.0f, 0.1f), mid = tilt(5.0f, 20.0f), high = tilt(5.0f, 200.0f);
    EXPECT_NEAR(0.2f / std::sqrt(1.04f), low, 0.02f) << "near the ground it follows the slope";
    EXPECT_GT(low, mid);
    EXPECT_GT(mid, high);
    EXPECT_LT(high, 0.01f);
    EXPECT_LT(tilt(2.0f, 20.0f), mid) << "lighter wind flattens sooner";
}

TEST_F(WindTest, NoWindSpeedMeansOnlyThermalsCouldMoveTheAir) {
    MakeTile({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 100.0f}, 0.0f, 0.5f);
    Wind& w = StartWind(0.0f);
    EXPECT_EQ(0.0f, w.currWindSpd());
    test::ExpectNear(Vec3::Zero(), w.GetWorldPosWind({50.0f, 60.0f, 50.0f}));
    // A negative speed is clamped to zero rather than reversing the wind.
    w.SetWindSpd(-4.0f);
    EXPECT_EQ(0.0f, w.windSpd);
}

TEST_F(WindTest, TileEdgesBelongToTheTileWhoseFarEdgeTheyAreAndOutsideIsZero) {
    MakeTile({0.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 100.0f}, 10.0f);
    MakeTile({100.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 100.0f}, 20.0f);
    MakeTile({0.0f, 0.0f, 100.0f}, {100.0f, 50.0f, 100.0f}, 30.0f);
    Wind& w = StartWind(1.0f);
    ASSERT_EQ(3, w.numOfTerrains());
    struct Case {
        float x, z, height;
    };
    // A tile covers x and z greater than its corner and up to and including its far edge. So x =
    // 100 reads the first tile's 10 and x = 100.001 the second's 20, while x = 0 lies on no tile
    // and reads 0. NaN fails these comparisons and reads 0 too. The query's own y of 999 plays no
    // part.
    for (const Case& c :
         {Case{100.0f, 50.0f, 10.0f}, Case{100.001f, 50.0f, 20.0f}, Case{50.0f, 100.0f, 10.0f},
          Case{50.0f, 100.01f, 30.0f}, Case{0.0f, 50.0f, 0.0f}, Case{200.0f, 100.0f, 20.0f},
          Case{150.0f, 150.0f, 0.0f}, Case{-1.0f, 50.0f, 0.0f}, Case{NAN, 50.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_FLOAT_EQ(c.height, w.SampleTerrainHeight({c.x, 999.0f, c.z}));
    }
}

// The grid answers as a search of every tile in order would, whatever the layout: overlaps
// (the earlier tile wins), gaps, shared edges and a far outlier that coarsens the grid.
TEST_F(WindTest, TileGridAgreesWithASearchOfEveryTileInOrder) {
    const Vec3 size{64.0f, 100.0f, 64.0f};
    std::vector<TerrainTile*> tiles;
    // The fixed seed keeps the layout the same from run to run, so a failing point can be
    // reproduced.
    Random rng(7);
    for (int k = 0; k < 40; ++k) {
        // Corners sit on multiples of 32 m while tiles are 64 m wide, which makes half overlaps
        // and exactly shared edges common.
        const Vec3 corner{static_cast<float>(rng.Range(-4, 5) * 32), 0.0f,
                          static_cast<float>(rng.Range(-4, 5) * 32)};
        tiles.push_back(&MakeTile(corner, size, static_cast<float>(k), 0.01f * k, -0.02f * k));
    }
    tiles.push_back(&MakeTile({50000.0f, 0.0f, -70000.0f}, size, 99.0f));
    Wind& w = StartWind(1.0f);
    // The plain rule the grid must match: the first tile in creation order whose half-open range
    // holds the point, or 0 when none does.
    auto reference = [&](Vec3 p) {
        for (TerrainTile* t : tiles) {
            const Vec3 bl = t->origin(), tr = bl + size;
            if (bl.x < p.x && p.x <= tr.x && bl.z < p.z && p.z <= tr.z) return t->SampleHeight(p);
        }
        return 0.0f;
    };
    for (int k = 0; k < 4000; ++k) {
        // Half the points on the 8 m lattice that every tile edge lies on.
        Vec3 p{rng.Range(-200.0f, 260.0f), 0.0f, rng.Range(-200.0f, 260.0f)};
        if (k % 2) p = {std::round(p.x / 8.0f) * 8.0f, 0.0f, std::round(p.z / 8.0f) * 8.0f};
        // Compared exactly, because choosing the right tile leads to the same SampleHeight result;
        // a tolerance could hide a wrong tile of similar height.
        ASSERT_EQ(reference(p), w.SampleTerrainHeight(p)) << p.x << ", " << p.z;
    }
    EXPECT_EQ(99.0f, w.SampleTerrainHeight({50010.0f, 0.0f, -69990.0f}));
}

TEST_F(WindTest, AWorldShiftMovesTheGroundTheWindSeesWithTheTiles) {
    TerrainTile& a = MakeTile({0.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 100.0f}, 10.0f, 0.2f);
    TerrainTile& b = MakeTile({100.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 100.0f}, 40.0f);
    Wind& w = StartWind(5.0f);
    const Vec3 p{60.0f, 60.0f, 30.0f}, shift{250.0f, 20.0f, -130.0f};
    const float before = w.SampleTerrainHeight(p);
    const Vec3 windBefore = w.GetWorldPosWind(p);
    // The tiles move before the wind is told, so OnWorldShift finds them at their new places. The
    // shift is subtracted from positions: the ground under p goes from 10 + 0.2 * 60 = 22 to 2.
    for (TerrainTile* t : {&a, &b}) t->node().Translate(-1.0f * shift);
    w.OnWorldShift(shift);
    EXPECT_FLOAT_EQ(before - shift.y, w.SampleTerrainHeight(p - shift));
    test::ExpectNear(windBefore, w.GetWorldPosWind(p - shift), 1e-4f);
    // Where the tile was lies the plain, which moved down with the world.
    EXPECT_EQ(-shift.y, w.SampleTerrainHeight({150.0f, 0.0f, 50.0f})) << "where the tile was";
}

TEST_F(WindTest, AWorldShiftCarriesTheThermalsAndTheirMarkers) {
    TerrainTile& tile = MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 50.0f, 4000.0f}, 0.0f);
    SceneNode& sun = f.scene().CreateNode("Sun");
    sun.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // straight down: every spot faces it
    SceneNode& player = f.scene().CreateNode("Player");
    Wind& w = MakeWind();
    w.sun = &sun.AddComponent<Light>();
    w.player = &player;
    w.windSpd = 4.0f;
    w.windDir = {1.0f, 0.0f, 0.0f};
    w.cloudBase = 1500.0f;
    // The curves must give lift inside the column, or the comparison after the shift would only
    // match zero with zero.
    w.testThermalCurve.AddKey(0.0f, 0.0f);
    w.testThermalCurve.AddKey(1.0f, 1.0f);
    w.testThermalCurveY.AddKey(0.0f, 1.0f);
    w.SetShowThermals(true);
    w.SetThermals(true);
    ASSERT_TRUE(w.thermal().at(0).active);
    // A copy, not a reference, since the shift rewrites the slot that it is compared with.
    const Wind::Thermal before = w.thermal()[0];
    // The ratio weighs the first argument, so this point lies 30% of the way up from the foot, on
    // the leaning axis and thus inside the column.
    const Vec3 inside = Wind::PointBetween(before.endPoint, before.startPoint, 0.3f);
    const Vec3 lift = w.GetWorldPosWind(inside);
    ASSERT_GT(lift.y, 0.0f);

    const Vec3 shift{300.0f, -40.0f, 700.0f};
    tile.node().Translate(-1.0f * shift);
    player.Translate(-1.0f * shift);
    w.OnWorldShift(shift);
    test::ExpectNear(before.startPoint - shift, w.thermal()[0].startPoint, 1e-3f);
    test::ExpectNear(before.endPoint - shift, w.thermal()[0].endPoint, 1e-3f);
    // The cloud base follows the vertical shift like any other height: 1500 - (-40) = 1540.
    EXPECT_FLOAT_EQ(1540.0f, w.cloudBase);
    test::ExpectNear(lift, w.GetWorldPosWind(inside - shift), 1e-3f);
    const auto* line = f.scene().Find("TM_0")->GetComponent<LineRenderer>();
    test::ExpectNear(before.startPoint - shift, line->positions.at(0), 1e-3f);
    test::ExpectNear(before.endPoint - shift, line->positions.at(1), 1e-3f);
}

TEST(WindLoadTest, SettingsThatWouldLeaveNoWindOrDivideByZeroAreRefusedWithTheirPath) {
    for (const char* field : {R"("frontTPGain": 0)", R"("windGradCoeff": 0)",
                              R"("windGradCoeff": -0.1)", R"("numOfThermals": -1)"}) {
        SCOPED_TRACE(field);
        test::SceneFixture f;
        try {
            f.LoadText(
                std::string(R"({"objects": [{"name": "Air", "components": [{"type": "Wind", )") +
                field + "}]}]}");
            // Reached only if loading accepted the bad value; without it the test would pass when
            // nothing is thrown.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // Cuts the field name out from between its quotes, so "frontTPGain": 0 gives
            // frontTPGain, which the message must carry at the end of the JSON path.
            const std::string name =
                std::string(field).substr(1, std::string(field).find('"', 1) - 1);
            EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/" + name),
                      std::string::npos)
                << e.what();
        }
    }
}

// The ratio is the weight of the first point, the reverse of a usual lerp: 0.25 * 10 = 2.5 in x
// and 0.75 * 4 = 3 in y.
TEST_F(WindTest, PointBetweenGivesTheFirstPointAtRatioOne) {
    const Vec3 a{10.0f, 0.0f, 0.0f}, b{0.0f, 4.0f, 0.0f};
    test::ExpectNear(a, Wind::PointBetween(a, b, 1.0f));
    test::ExpectNear(b, Wind::PointBetween(a, b, 0.0f));
    test::ExpectNear({2.5f, 3.0f, 0.0f}, Wind::PointBetween(a, b, 0.25f));
}

TEST_F(WindTest, DebugLogsTheFlatteningAndMovesTheSamplePointsOnlyWhenSet) {
    MakeTile({0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 100.0f}, 0.0f);
    SceneNode& marker = f.scene().CreateNode("Bob");
    // The false pass has to come first: both passes share a scene, and markers made with debug on
    // would still be found by name afterwards.
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        Wind& w = MakeWind();
        w.windDir = {1.0f, 0.0f, 0.0f};
        w.windSpd = 5.0f;
        w.speedUnits = Wind::SpdUnit::ms;
        w.debug = debug;
        w.tbob = &marker;
        w.SetThermals(false);
        w.onFrame();
        // Drops whatever start-up and the frame drew, so that the count below covers the single
        // query.
        DebugDraw::Of(f.scene()).Clear();
        Log::Capture log;
        w.GetWorldPosWind({50.0f, 10.0f, 50.0f}, true);  // g = 1 + 10 / 2.5 = 5
        EXPECT_EQ(debug, log.Contains("] 5"));
        EXPECT_EQ(debug ? 1u : 0u, DebugDraw::Of(f.scene()).lines().size());
        SceneNode* p1 = f.scene().Find("WP_1");
        EXPECT_EQ(debug, p1 != nullptr);
        // The sample points lie on the ground at x = 50 - 10 upwind and x = 50 + 5 downwind.
        if (p1) test::ExpectNear({40.0f, 0.0f, 50.0f}, p1->position());
        if (debug) test::ExpectNear({55.0f, 0.0f, 50.0f}, f.scene().Find("WP_2")->position());
    }
}

// The sailplane over flat ground with a Wind, loaded as a scene file would be.
std::string GliderScene(const std::string& windFields, bool withWind = true) {
    // Builds the scene text. windFields goes in after a comma and so can't be empty. Without a
    // wind the Air object stays, with an empty component list, so the two variants differ only in
    // the component.
    return R"({"objects": [
        {"name": "Ground", "components": [{"type": "TerrainTile", "size": [2000, 0, 2000],
          "resolution": 2, "flatRadius": 0}], "position": [-1000, 0, -1000]},
        {"name": "Sailplane", "template": "aircraft/sailplane.json", "position": [0, 100, 0]},
        {"name": "Pilot", "components": [{"type": "InputManager"}]},
        {"name": "Air", "components": [)" +
           (withWind ? R"({"type": "Wind", "terrainContainer": "Ground", )" + windFields + "}"
                     : std::string()) +
           "]}]}";
}
const std::string kSceneFile = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/test.json";

TEST(WindPassTest, EveryAerodynamicPartGetsTheLocalWindEachFrame) {
    test::SceneFixture f;
    Scene& s = f.LoadText(GliderScene(R"("windSpd": 10, "windDir": [1, 0, 0])"), kSceneFile);
    f.Start();
    f.Frames(1);  // nothing starts the wind: it starts itself with its authored values
    const Wind& w = *s.FindPath("Air")->GetComponent<Wind>();
    ASSERT_TRUE(w.initComplete());
    const std::vector<FluidEffector3*> parts = s.FindComponents<FluidEffector3>();
    ASSERT_EQ(6u, parts.size());
    // The wind's own count must agree with a search of the scene, so no part is missed or counted
    // twice.
    EXPECT_EQ(6, w.numFluidEff());
    for (const FluidEffector3* fe : parts)
        test::ExpectNear({10.0f / 1.94f, 0.0f, 0.0f}, fe->wind, 1e-4f);
    test::ExpectNear({10.0f / 1.94f, 0.0f, 0.0f}, Wind::globalWind, 1e-4f);
    const Json dump = DumpComponentFields(w);
    for (const char* key :
         {"windSpd", "speedUnits", "numOfThermals", "cloudBase", "thermalColorGrad", "numFluidEff",
          "terrainPosBL", "initComplete", "gradFacDenominator", "thermal", "windStream"})
        EXPECT_TRUE(dump.contains(key)) << key;
    EXPECT_EQ(1, dump["numOfTerrains"]);
    // Telemetry's wind columns: the air at the watched object.
    float wx = 0.0f, wy = 1.0f;
    // wx starts at 0 and wy at 1, each different from the reading expected, so a read that
    // reported success without writing its result would still fail.
    ASSERT_TRUE(s.telemetry().Read("wind_x", *s.FindPath("Sailplane/Fuselage"), wx));
    EXPECT_NEAR(10.0f / 1.94f, wx, 1e-4f);
    SceneNode& probe = s.CreateNode("Probe");
    probe.SetPosition({0.0f, 50.0f, 0.0f});
    ASSERT_TRUE(s.telemetry().Read("wind_y", probe, wy));
    EXPECT_EQ(0.0f, wy);
    // globalWind is static and would outlive the scene, so making a new scene has to reset it.
    f.NewScene();
    test::ExpectNear(Vec3::Zero(), Wind::globalWind, 0.0f);  // every scene starts in still air
}

// With no wind speed the air is still: the flight is bit for bit the one without a Wind.
TEST(WindPassTest, CalmAirFliesExactlyAsWithoutAWind) {
    // Each flight gets its own fixture, and only the final position leaves the lambda, so neither
    // run can affect the other.
    auto fly = [](bool withWind) {
        test::SceneFixture f;
        Scene& s =
            f.LoadText(GliderScene(R"("windSpd": 0, "windDir": [0, 0, 1])", withWind), kSceneFile);
        f.Start();
        f.Frames(300);
        return s.FindPath("Sailplane/Fuselage")->position();
    };
    const Vec3 calm = fly(true), none = fly(false);
    // Makes the equalities below mean something: two gliders that never left the start would also
    // match.
    EXPECT_GT(calm.z, 30.0f) << "it flew";
    // Exact equality is intended, since even a tiny wind would change the rounding and add up over
    // 300 frames.
    EXPECT_EQ(none.x, calm.x);
    EXPECT_EQ(none.y, calm.y);
    EXPECT_EQ(none.z, calm.z);
}

}  // namespace
}  // namespace aloft
