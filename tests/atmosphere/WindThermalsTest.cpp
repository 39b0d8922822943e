#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "atmosphere/Wind.h"
#include "platform/render/Light.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Thermals over plane tiles under a sun set by its elevation, round a player node that the
// test moves. Speeds are in m/s; thermalSpdMin = thermalSpdMax makes every strength the
// sun-facing value of its ground times that speed.
struct ThermalWorld {
    ThermalWorld() {
        f.NewScene();
        player = &f.scene().CreateNode("Player");
        sunNode = &f.scene().CreateNode("Sun");
        sun = &sunNode->AddComponent<Light>();
        SetSun(90.0f);
        wind = &f.scene().CreateNode("Wind").AddComponent<Wind>();
        wind->speedUnits = Wind::SpdUnit::ms;
        wind->player = player;
        wind->sun = sun;
        wind->thermalSpdMin = wind->thermalSpdMax = 4.0f;
        wind->thermalRadMin = wind->thermalRadMax = 100;
        // Linear across the column, the same at every height: the updraft is
        // strength x (1 - distance / radius).
        wind->testThermalCurve = Curve({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
        wind->testThermalCurveY = Curve({{0.0f, 1.0f}});
    }

    // Degrees above the horizon; the light shines toward +x (and down).
    void SetSun(float elevation) { sunNode->SetLocalEulerAngles({elevation, 90.0f, 0.0f}); }

    // A tile whose height above its base is h0 at its corner, rising slopeX per metre along x.
    void MakeTile(Vec3 corner, Vec3 size, float h0, float slopeX = 0.0f) {
        SceneNode& n = f.scene().CreateNode("Tile" + std::to_string(f.scene().nodeCount()));
        n.SetPosition(corner);
        auto& t = n.AddComponent<TerrainTile>();
        t.size = size;
        t.SetHeights(2, 2, {h0, h0 + slopeX * size.x, h0, h0 + slopeX * size.x});
    }

    void Start(float windSpeed = 0.0f, bool thermalsOn = true) {
        wind->windDir = {1.0f, 0.0f, 0.0f};
        wind->windSpd = windSpeed;
        wind->SetThermals(thermalsOn);
        wind->onFrame();
    }

    const Wind::Thermal& Slot(int i) const { return wind->thermal()[static_cast<size_t>(i)]; }
    const Wind::Thermal& operator[](int i) const { return Slot(i); }

    test::SceneFixture f;
    SceneNode* player = nullptr;
    SceneNode* sunNode = nullptr;
    Light* sun = nullptr;
    Wind* wind = nullptr;
};

TEST(WindThermalsTest, ColumnsRiseToTheCloudBaseLeaningDownwindByWindOverStrength) {
    struct Case {
        float windSpeed;
        float strength;
        float downwind;  // metres the top lies downwind of the foot
    };
    // Foot at 300 + 10 m, top at 2500: 2190 m of climb. A light wind leaves a strong thermal
    // its strength and a slight lean.
    for (const Case& c : {Case{0.0f, 4.0f, 0.0f}, Case{2.0f, 4.0f, 1095.0f},
                          Case{5.0f, 5.0f, 2190.0f}, Case{0.5f, 6.0f, 182.5f}}) {
        SCOPED_TRACE(c.windSpeed);
        ThermalWorld w;
        w.MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 400.0f, 4000.0f}, 300.0f);
        w.wind->thermalSpdMin = w.wind->thermalSpdMax = c.strength;
        w.Start(c.windSpeed);
        const Wind::Thermal& t = w[0];
        ASSERT_TRUE(t.active);
        EXPECT_FLOAT_EQ(c.strength, t.strength);
        EXPECT_FLOAT_EQ(310.0f, t.startPoint.y);
        test::ExpectNear({t.startPoint.x + c.downwind, 2500.0f, t.startPoint.z}, t.endPoint, 1e-2f);
        test::ExpectNear((t.startPoint + t.endPoint) * 0.5f, t.midPoint, 1e-2f);
        EXPECT_FLOAT_EQ(2190.0f, t.deltaY);
        EXPECT_FLOAT_EQ(100.0f, t.radius);
        EXPECT_NEAR(100.0f + 0.5f * std::hypot(c.downwind, 310.0f), t.boundingRadius, 1e-2f);
    }
}

TEST(WindThermalsTest, UpdraftFollowsTheLeaningCoreAndEndsAtItsEdgeFootAndCloudBase) {
    ThermalWorld w;
    w.MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 400.0f, 4000.0f}, 0.0f);
    w.wind->cloudBase = 1010.0f;
    w.Start(4.0f);  // drift 1: the core moves a metre downwind per metre up
    ASSERT_TRUE(w[0].active);
    const Vec3 foot = w[0].startPoint;
    struct Case {
        Vec3 offset;  // from the foot
        float lift;   // m/s
    };
    for (const Case& c :
         {Case{{0, 0, 0}, 4.0f}, Case{{50, 0, 0}, 2.0f}, Case{{0, 0, -75}, 1.0f},
          Case{{500, 500, 0}, 4.0f}, Case{{500, 500, 50}, 2.0f}, Case{{0, 500, 0}, 0.0f},
          Case{{0, 0, 100}, 0.0f}, Case{{0, -0.5f, 0}, 0.0f}, Case{{999, 999, 0}, 4.0f},
          Case{{1000, 1000, 0}, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        // Level ground: the base wind is level and the thermal adds only its vertical part.
        const Vec3 air = w.wind->GetWorldPosWind(foot + c.offset);
        EXPECT_NEAR(c.lift, air.y, 1e-3f);
        EXPECT_NEAR(4.0f, air.x, 1e-4f);
    }
}

TEST(WindThermalsTest, OverlappingColumnsAddUpAndThermalsOffMeansNoSlotsAndNoLift) {
    {
        ThermalWorld w;
        w.MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 400.0f, 4000.0f}, 0.0f);
        w.wind->numOfThermals = 2;
        w.wind->minThermalDistGain = 0.01f;  // two metres apart will do
        w.wind->thermalRespawnRad = 20;      // both within 14 m of the player along x and z
        w.Start();
        ASSERT_TRUE(w[0].active && w[1].active);
        const Vec3 p = w[0].startPoint;
        const float apart = Vec3::Distance(p, w[1].startPoint);
        ASSERT_LT(apart, 100.0f);
        EXPECT_NEAR(4.0f + 4.0f * (1.0f - apart / 100.0f), w.wind->GetWorldPosWind(p).y, 1e-3f);
    }
    ThermalWorld off;
    off.MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 400.0f, 4000.0f}, 0.0f);
    off.Start(0.0f, false);
    EXPECT_TRUE(off.wind->thermal().empty());
    for (float y : {10.0f, 50.0f, 500.0f})
        EXPECT_EQ(0.0f, off.wind->GetWorldPosWind({0.0f, y, 0.0f}).y);
    off.player->SetPosition({5000.0f, 100.0f, 0.0f});
    off.wind->onFrame();
    EXPECT_TRUE(off.wind->thermal().empty());
}

TEST(WindThermalsTest, StrengthIsHowSquarelyTheGroundFacesTheSun) {
    struct Case {
        float elevation;  // degrees
        float slopeX;     // rise per metre toward +x: the way the light goes, away from the sun
        bool forms;
        float facing;
    };
    for (const Case& c : {Case{90.0f, 0.0f, true, 1.0f}, Case{60.0f, 0.0f, true, 0.8660f},
                          Case{20.0f, 0.0f, false, 0.0f},     // sin 20 = 0.34 < thermalDotMin
                          Case{20.0f, 0.5f, true, 0.7262f},   // tilted 26.6 degrees to the sun
                          Case{60.0f, -0.5f, true, 0.5510f},  // away from it
                          Case{60.0f, -1.0f, false, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.elevation << " " << c.slopeX);
        ThermalWorld w;
        w.MakeTile({-2000.0f, 0.0f, -2000.0f}, {4000.0f, 4000.0f, 4000.0f}, 2000.0f, c.slopeX);
        w.wind->cloudBase = 9000.0f;
        w.SetSun(c.elevation);
        w.Start();
        EXPECT_EQ(c.forms, w[0].active);
        if (c.forms) {
            EXPECT_NEAR(c.facing * 4.0f, w[0].strength, 1e-3f);
        }
    }
}

TEST(WindThermalsTest, ThermalsFormOnlyOnTheSunnySideAndKeepTheirDistance) {
    // A ridge along z at x = 0: its west face rises toward a low sun in the west, its east face
    // lies in its shade.
    ThermalWorld w;
    w.MakeTile({-1000.0f, 0.0f, -1000.0f}, {1000.0f, 600.0f, 2000.0f}, 0.0f, 0.5f);
    w.MakeTile({0.0f, 0.0f, -1000.0f}, {1000.0f, 600.0f, 2000.0f}, 500.0f, -0.5f);
    w.SetSun(20.0f);
    w.wind->numOfThermals = 30;
    w.wind->thermalRadMin = 30;
    w.wind->thermalRadMax = 80;
    w.Start();
    int formed = 0;
    for (int i = 0; i < 30; ++i) {
        const Wind::Thermal& a = w[i];
        if (!a.active) continue;
        ++formed;
        EXPECT_LT(a.startPoint.x, a.radius) << "slot " << i << " formed in the shade";
        EXPECT_LE(std::fabs(a.startPoint.x), 700.0f);
        EXPECT_LE(std::fabs(a.startPoint.z), 700.0f);
        EXPECT_GE(a.radius, 30.0f);
        EXPECT_LT(a.radius, 80.0f);
        for (int j = 0; j < i; ++j) {
            if (!w[j].active) continue;
            EXPECT_GT(Vec3::Distance(a.startPoint, w[j].startPoint),
                      (a.radius + w[j].radius) * 1.5f - w.wind->thermalStartAGL)
                << "slots " << j << " and " << i;
        }
    }
    EXPECT_GT(formed, 5);
    EXPECT_LT(formed, 30);  // the shade and the spacing turn some away
}

TEST(WindThermalsTest, SlotsAreReplacedNearThePlayerOnlyOnceItIsFarFromThem) {
    ThermalWorld w;
    w.MakeTile({-10000.0f, 0.0f, -10000.0f}, {20000.0f, 400.0f, 20000.0f}, 0.0f);
    w.wind->numOfThermals = 8;
    w.wind->thermalRadMin = w.wind->thermalRadMax = 20;
    w.Start();
    std::vector<Vec3> before;
    for (const Wind::Thermal& t : w.wind->thermal()) before.push_back(t.startPoint);

    w.player->SetPosition({800.0f, 300.0f, 0.0f});
    w.wind->onFrame();
    int kept = 0, moved = 0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 was = before[static_cast<size_t>(i)];
        const Vec3 now = w[i].startPoint;
        if (Horizontal(was, w.player->position()) > 1000.0f) {
            ++moved;
            EXPECT_LE(Horizontal(now, w.player->position()), 700.0f * std::sqrt(2.0f));
        } else {
            ++kept;
            EXPECT_EQ(was.x, now.x);
            EXPECT_EQ(was.z, now.z);
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(moved, 0);

    // Even a corner of the placement square is within the respawn distance: nothing moves
    // while the player stays.
    std::vector<Vec3> settled;
    for (const Wind::Thermal& t : w.wind->thermal()) settled.push_back(t.startPoint);
    for (int frame = 0; frame < 10; ++frame) w.wind->onFrame();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(settled[static_cast<size_t>(i)].x, w[i].startPoint.x);
}

TEST(WindThermalsTest, AFailedSlotStaysInactiveAndIsTriedAgainOnceThePlayerMovesOn) {
    ThermalWorld w;
    w.MakeTile({-10000.0f, 0.0f, -10000.0f}, {20000.0f, 400.0f, 20000.0f}, 0.0f);
    w.SetSun(20.0f);  // too low for level ground
    w.Start();
    EXPECT_FALSE(w[0].active);
    EXPECT_LE(Horizontal(w[0].startPoint, w.player->position()), 1000.0f);

    w.SetSun(70.0f);
    w.wind->onFrame();  // still within reach of the last candidate: not tried yet
    EXPECT_FALSE(w[0].active);
    w.player->SetPosition({3000.0f, 200.0f, 0.0f});
    w.wind->onFrame();
    EXPECT_TRUE(w[0].active);
    EXPECT_LE(Horizontal(w[0].startPoint, w.player->position()), 990.0f);
}

// With debug on, each placement marks its four ground samples with copies of tbob and draws the
// ground's normal and the sunlight. The copies are kept per slot and moved: a long flight's
// respawns must not pile up objects.
TEST(WindThermalsTest, DebugMarksEachPlacementsGroundSamplesWithFourCopiesPerSlot) {
    ThermalWorld w;
    w.MakeTile({-10000.0f, 0.0f, -10000.0f}, {20000.0f, 400.0f, 20000.0f}, 0.0f);
    SceneNode& bob = w.f.scene().CreateNode("Bob");
    w.wind->debug = true;
    w.wind->tbob = &bob;
    w.wind->numOfThermals = 2;
    w.wind->thermalRadMin = w.wind->thermalRadMax = 20;
    w.Start();
    const int afterStart = w.f.scene().nodeCount();
    for (int hop = 1; hop <= 5; ++hop) {
        w.player->SetPosition({3000.0f * static_cast<float>(hop), 100.0f, 0.0f});
        w.wind->onFrame();
        ASSERT_TRUE(w[0].active && w[1].active);
    }
    EXPECT_EQ(afterStart, w.f.scene().nodeCount());
    int copies = 0;
    w.f.scene().ForEachNode([&](SceneNode& n) {
        if (n.name() != "Bob" || &n == &bob) return;
        ++copies;
        // On the ground a radius out along x or z from one of the two feet.
        bool nearAFoot = false;
        for (int i = 0; i < 2; ++i)
            nearAFoot =
                nearAFoot || std::fabs(Horizontal(n.position(), w[i].startPoint) - 20.0f) < 1e-2f;
        EXPECT_TRUE(nearAFoot);
        EXPECT_NEAR(0.0f, n.position().y, 1e-4f);
    });
    EXPECT_EQ(8, copies);
}

}  // namespace
}  // namespace aloft
