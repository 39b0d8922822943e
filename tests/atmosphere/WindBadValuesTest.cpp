// The air given values past any weather: refused at load by name, clamped with a warning when
// they come from settings, operations or a timeline, and never an infinite or NaN wind.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "atmosphere/Wind.h"
#include "game/SettingsManager.h"
#include "platform/core/LoadError.h"
#include "platform/render/Light.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Text.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(WindBadValuesTest, FieldsBeyondAnyWeatherAreRefusedAtLoadByName) {
    struct Case {
        const char* fields;
        const char* field;
    };
    const Case cases[] = {
        {R"("windSpd": 3e38)", "windSpd"},
        {R"("windSpd": 200)", "windSpd"},  // knots: 194 is 100 m/s
        {R"("windSpd": 101, "speedUnits": "ms")", "windSpd"},
        {R"("windDir": [3e38, 0, 0])", "windDir"},
        {R"("cloudBase": 3e38)", "cloudBase"},
        {R"("thermalStartAGL": 3e38)", "thermalStartAGL"},
        {R"("thermalSpdMax": 3e38)", "thermalSpdMax"},
        {R"("thermalRadMax": 2147483647)", "thermalRadMax"},
        {R"("thermalRespawnRad": -1)", "thermalRespawnRad"},
        {R"("testThermalCurve": [[0, 3e38]])", "testThermalCurve"},
        {R"("testThermalCurveY": [[0, 1, 3e38, 0], [1, 1]])", "testThermalCurveY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        test::SceneFixture f;
        try {
            f.LoadText(
                std::string(R"({"objects": [{"name": "Air", "components": [{"type": "Wind", )") +
                    c.fields + "}]}]}",
                "air.json");
            f.Start();
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(e.jsonPath().find(c.field), std::string::npos) << e.jsonPath();
            EXPECT_NE(std::string(e.what()).find("air.json"), std::string::npos) << e.what();
        }
    }
    test::SceneFixture f;  // the strongest wind itself loads
    EXPECT_NO_THROW(f.LoadText(
        R"({"objects": [{"name": "Air", "components": [{"type": "Wind", "windSpd": 194}]}]})"));
}

// After start-up the speed is m/s and windDir a level unit vector: whatever an operation or a
// timeline's set puts there, the next frame's base wind is 0 to 100 m/s along a unit direction.
TEST(WindBadValuesTest, RunTimeSpeedsAndDirectionsAreHeldToTheAirsRange) {
    struct Case {
        const char* what;
        void (*change)(Wind&);
        Vec3 globalWind;  // m/s after one frame
    };
    const Case cases[] = {
        {"SetWindSpd 3e38 kn", [](Wind& w) { w.SetWindSpd(3e38f); }, {100, 0, 0}},
        {"SetWindSpd 388 kn", [](Wind& w) { w.SetWindSpd(388.0f); }, {100, 0, 0}},
        {"SetWindSpd -5", [](Wind& w) { w.SetWindSpd(-5.0f); }, {0, 0, 0}},
        {"windSpd set to 3e38", [](Wind& w) { w.windSpd = 3e38f; }, {100, 0, 0}},
        {"windSpd set to inf",
         [](Wind& w) { w.windSpd = std::numeric_limits<float>::infinity(); },
         {100, 0, 0}},
        {"windSpd set to -5", [](Wind& w) { w.windSpd = -5.0f; }, {0, 0, 0}},
        {"windDir set to [1000, 5, 0]",
         [](Wind& w) {
             w.windDir = {1000, 5, 0};
         },
         {5, 0, 0}},
        {"windDir set to [3e38, 0, 3e38]",
         [](Wind& w) {
             w.windDir = {3e38f, 0, 3e38f};
         },
         {0, 0, 0}},  // its length overflows: no direction, no base wind
        {"SetWindDir 810", [](Wind& w) { w.SetWindDir(810.0f); }, {-5, 0, 0}},  // from +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SceneFixture f;
        f.NewScene();
        Wind& w = f.scene().CreateNode("Air").AddComponent<Wind>();
        w.windSpd = 5.0f;
        w.speedUnits = Wind::SpdUnit::ms;
        w.windDir = {1, 0, 0};
        f.Start();
        f.Frames(1);
        w.speedUnits = Wind::SpdUnit::knots;
        c.change(w);
        f.Frames(1);
        test::ExpectNear(c.globalWind, Wind::globalWind, 1e-3f);
        EXPECT_TRUE(w.GetWorldPosWind({0, 100, 0}).IsFinite());
    }
}

// The stored speed on a scene without a slider, and what the panel's operations are given.
TEST(WindBadValuesTest, StoredAndChangedSettingsAreClampedOnceAndStoredSo) {
    constexpr const char* kScene = R"({"objects": [{"name": "Air", "components": [
        {"type": "Wind"}, {"type": "SettingsManager", "wind": "Air",
         "txt_WindSpd": "UI/Spd", "txt_WindDir": "UI/Dir"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Spd", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Dir", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
    test::SceneFixture f;
    f.settings.SetInt(SettingsManager::prefKey_ShowThermals, 0);  // not a first run
    f.settings.SetFloat(SettingsManager::prefKey_WindSpd, 3e38f);
    f.settings.SetFloat(SettingsManager::prefKey_WindDir, -3e38f);
    Scene& s = f.LoadText(kScene);
    f.Start();
    f.Frames(1);
    Wind& w = *s.Find("Air")->GetComponent<Wind>();
    auto& sm = *s.Find("Air")->GetComponent<SettingsManager>();
    auto text = [&](const char* path) { return s.FindPath(path)->GetComponent<Text>()->text; };
    EXPECT_FLOAT_EQ(100.0f, w.windSpd);  // 194 kn
    EXPECT_FLOAT_EQ(194.0f, f.settings.GetFloat(SettingsManager::prefKey_WindSpd));
    EXPECT_EQ("194.0 kn", text("UI/Spd"));
    // 3e38 as a float is 300000000549775575777803994281145270272, which is 152 past a whole
    // number of turns.
    EXPECT_FLOAT_EQ(-152.0f, f.settings.GetFloat(SettingsManager::prefKey_WindDir));
    EXPECT_EQ("-152\u00b0", text("UI/Dir"));

    struct Case {
        float given;
        float stored;
        const char* label;
        float metresPerSecond;
    };
    for (const Case& c :
         {Case{3e38f, 194.0f, "194.0 kn", 100.0f}, Case{-3.0f, 0.0f, "0.0 kn", 0.0f},
          Case{19.4f, 19.4f, "19.4 kn", 10.0f}}) {
        SCOPED_TRACE(c.given);
        sm.ChangeWindSpd(c.given);
        EXPECT_FLOAT_EQ(c.stored, f.settings.GetFloat(SettingsManager::prefKey_WindSpd));
        EXPECT_EQ(c.label, text("UI/Spd"));
        EXPECT_NEAR(c.metresPerSecond, w.windSpd, 1e-4f);
    }
    sm.ChangeWindDir(3e38f);
    EXPECT_FLOAT_EQ(152.0f, f.settings.GetFloat(SettingsManager::prefKey_WindDir));
    EXPECT_EQ("152\u00b0", text("UI/Dir"));
}

// One thermal over flat ground under an overhead sun, so its strength is thermalSpdMax.
struct OneThermal {
    OneThermal() {
        f.NewScene();
        SceneNode& sunNode = f.scene().CreateNode("Sun");
        sunNode.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        Light& sun = sunNode.AddComponent<Light>();
        SceneNode& tile = f.scene().CreateNode("Tile");
        tile.SetPosition({-2000.0f, 0.0f, -2000.0f});
        auto& t = tile.AddComponent<TerrainTile>();
        t.size = {4000.0f, 100.0f, 4000.0f};
        t.SetHeights(2, 2, {0, 0, 0, 0});
        player = &f.scene().CreateNode("Player");
        wind = &f.scene().CreateNode("Air").AddComponent<Wind>();
        wind->speedUnits = Wind::SpdUnit::ms;
        wind->player = player;
        wind->sun = &sun;
        wind->thermalSpdMin = wind->thermalSpdMax = 4.0f;
        wind->thermalRadMin = wind->thermalRadMax = 100;
        wind->cloudBase = 1010.0f;  // 1000 m of climb from the foot at 10 m
        wind->testThermalCurve = Curve({{0.0f, 1.0f}});
        wind->testThermalCurveY = Curve({{0.0f, 1.0f}});
        wind->windDir = {1.0f, 0.0f, 0.0f};
    }
    void Start(float windSpeed) {
        wind->windSpd = windSpeed;
        wind->SetThermals(true);
        wind->onFrame();
    }
    const Wind::Thermal& Column() const { return wind->thermal().front(); }

    test::SceneFixture f;
    SceneNode* player = nullptr;
    Wind* wind = nullptr;
};

// Curves a timeline or code set past any shape (after the load's check): the factor is held to
// ±10 and a NaN counts as 0, so the lift at the core of a 4 m/s column is finite.
TEST(WindBadValuesTest, ExtremeThermalCurvesGiveAFiniteUpdraft) {
    const float big = 3e38f;
    struct Case {
        const char* what;
        Curve curve;
        float lift;  // m/s at the core, 500 m up
    };
    const Case cases[] = {
        {"a value of 3e38", Curve({{0.0f, big}}), 40.0f},
        {"a value of -3e38", Curve({{0.0f, -big}}), -40.0f},
        // Midway between keys whose tangents both rise at 3e38: 1.5e38.
        {"tangents of 3e38", Curve({{0.0f, 0.0f, big, big}, {2.0f, 0.0f, -big, -big}}), 40.0f},
        {"keys 6e38 apart", Curve({{-big, big, big, big}, {big, -big, big, big}}), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneThermal w;
        w.Start(0.0f);
        ASSERT_TRUE(w.Column().active);
        w.wind->testThermalCurve = c.curve;
        const Vec3 core = w.Column().startPoint + Vec3{0.0f, 500.0f, 0.0f};
        const Vec3 air = w.wind->GetWorldPosWind(core);
        EXPECT_TRUE(air.IsFinite());
        EXPECT_NEAR(c.lift, air.y, 1e-3f);
    }
}

// A thermal of almost no strength in a 10 m/s wind would lean 1e31 m per metre of climb: the lean
// stops at 100, so its top lies 100 km downwind of its foot, and its reach is finite.
TEST(WindBadValuesTest, AnAlmostStillThermalLeansAtMost100MetresPerMetre) {
    OneThermal w;
    w.wind->thermalSpdMin = 0.0f;
    w.wind->thermalSpdMax = 1e-30f;
    w.Start(10.0f);
    const Wind::Thermal& t = w.Column();
    ASSERT_TRUE(t.active);
    EXPECT_NEAR(100000.0f, t.endPoint.x - t.startPoint.x, 1.0f);
    EXPECT_TRUE(std::isfinite(t.boundingRadius));
    EXPECT_TRUE(w.wind->GetWorldPosWind(t.midPoint).IsFinite());
}

}  // namespace
}  // namespace aloft
