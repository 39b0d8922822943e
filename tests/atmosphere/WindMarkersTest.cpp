#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "atmosphere/Wind.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Each colour has a channel to itself, so comparing a single channel is enough to tell rising,
// level and sinking air apart.
constexpr Color kSinking{0, 0, 1, 1}, kLevel{0, 1, 0, 1}, kRising{1, 0, 0, 1};

// A Wind over level ground at height 0 with the sun overhead, the player and the camera at
// the origin, markers and streams set up as a scene would author them.
struct MarkerWorld {
    MarkerWorld() {
        f.NewScene();
        SceneNode& tile = f.scene().CreateNode("Tile");
        // Half the tile's size of 10000 in x and z, so the ground reaches 5000 to every side of
        // the origin.
        tile.SetPosition({-5000.0f, 0.0f, -5000.0f});
        auto& t = tile.AddComponent<TerrainTile>();
        t.size = {10000.0f, 100.0f, 10000.0f};
        t.SetHeights(2, 2, {0, 0, 0, 0});
        SceneNode& sun = f.scene().CreateNode("Sun");
        sun.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        sun.AddComponent<Light>();
        player = &f.scene().CreateNode("Player");
        camera = &f.scene().CreateNode("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        wind = &f.scene().CreateNode("Wind").AddComponent<Wind>();
        // With metres per second the speeds set in the tests enter the expected distances
        // unconverted: 5 for 0.1 s is 0.5 m.
        wind->speedUnits = Wind::SpdUnit::ms;
        wind->player = player;
        wind->thermalSpdMin = 2.0f;
        wind->thermalSpdMax = 8.0f;
        // Both curves hold the single value 1, so that a test can expect a thermal's full strength
        // away from its foot.
        wind->testThermalCurve = Curve({{0.0f, 1.0f}});
        wind->testThermalCurveY = Curve({{0.0f, 1.0f}});
        wind->thermalColorGrad = ColorRamp({{0.0f, kSinking}, {1.0f, kRising}}, {});
        // Still air belongs to the middle of this ramp, unlike the marker ramp above, which has no
        // key for it.
        wind->windStreamColorGrad =
            ColorRamp({{0.0f, kSinking}, {0.5f, kLevel}, {1.0f, kRising}}, {});
        auto material = std::make_shared<Material>();
        material->unlit = true;
        wind->thermalMarkerMaterial = material;
        wind->windStreamMat = material;
    }

    SceneNode* Child(const std::string& name) const { return wind->node().FindChild(name); }
    // Dereferences the marker without a check, so SetThermals must have run with more than `i`
    // slots. Child() itself may return null, which the tests use to show that a node was not made.
    LineRenderer* Line(int i) const {
        return Child("TM_" + std::to_string(i))->GetComponent<LineRenderer>();
    }

    test::SceneFixture f;
    // The constructor points these at nodes of the scene in `f`; they own nothing and are of no
    // use once `f` is gone.
    SceneNode* player = nullptr;
    SceneNode* camera = nullptr;
    Wind* wind = nullptr;
};

TEST(WindMarkersTest, EachSlotsMarkerRunsFootToTopColouredByItsOwnStrength) {
    MarkerWorld w;
    w.wind->numOfThermals = 6;
    w.wind->thermalMarkerWidth = 3;
    w.wind->showThermals = true;
    w.wind->SetThermals(true);
    ASSERT_EQ(6u, w.wind->thermal().size());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        SceneNode* marker = w.Child("TM_" + std::to_string(i));
        ASSERT_NE(nullptr, marker);
        const Wind::Thermal& t = w.wind->thermal()[static_cast<size_t>(i)];
        EXPECT_EQ(t.active, marker->activeSelf());
        test::ExpectNear(Vec3::Zero(), marker->position());
        const LineRenderer* line = w.Line(i);
        ASSERT_EQ(2, line->positionCount());
        EXPECT_TRUE(line->useWorldSpace);
        // A column as wide as its thermal's core (half the radius, 30 m or more here), never
        // under thermalMarkerWidth; see-through, clearest at the foot and gone at the top.
        const float width = t.active ? std::max(3.0f, 0.5f * t.radius) : 3.0f;
        EXPECT_FLOAT_EQ(width, line->startWidth);
        EXPECT_FLOAT_EQ(width, line->endWidth);
        EXPECT_GT(line->colorRamp.Evaluate(0.0f).a, 0.9f);
        EXPECT_LT(line->colorRamp.Evaluate(0.5f).a, line->colorRamp.Evaluate(0.1f).a);
        EXPECT_FLOAT_EQ(0.0f, line->colorRamp.Evaluate(1.0f).a);
        EXPECT_FALSE(line->castShadows);
        EXPECT_FALSE(line->receiveShadows);
        EXPECT_TRUE(line->material->unlit);
        EXPECT_NE(w.wind->thermalMarkerMaterial, line->material);  // a colour of its own
        if (!t.active) continue;
        test::ExpectNear(t.startPoint, line->GetPosition(0));
        test::ExpectNear(t.endPoint, line->GetPosition(1));
        // Blue at 0 to red at thermalSpdMax (8 m/s) in a straight line: a 6 m/s thermal is
        // 0.75 red and 0.25 blue.
        EXPECT_NEAR(t.strength / 8.0f, line->material->color.r, 1e-5f);
        EXPECT_NEAR(0.0f, line->material->color.g, 1e-5f);
        EXPECT_NEAR(1.0f - t.strength / 8.0f, line->material->color.b, 1e-5f);
    }
    EXPECT_NE(w.Line(0)->material->color.r, w.Line(1)->material->color.r);
}

// A scene that names no material still gets markers and streams that are see-through and
// unlit: never solid white slabs.
TEST(WindMarkersTest, WithoutAMaterialMarkersAndStreamsAreSeeThrough) {
    MarkerWorld w;
    w.wind->thermalMarkerMaterial = nullptr;
    w.wind->windStreamMat = nullptr;
    w.wind->numOfThermals = 2;
    w.wind->useWindStreams = true;
    w.wind->numOfWindStreams = 2;
    w.wind->SetThermals(true);
    w.f.Start();
    w.f.Frames(1);
    for (const Material* m : {w.Line(0)->material.get(),
                              w.Child("WS_1")->GetComponent<TrailRenderer>()->material.get()}) {
        ASSERT_NE(nullptr, m);
        EXPECT_TRUE(m->transparent);
        EXPECT_TRUE(m->unlit);
    }
}

// Up close a column would fill the view like a wall: inside it is a faint tint, from a few
// widths out it shows in full.
TEST(WindMarkersTest, AColumnFadesAsTheCameraComesNear) {
    MarkerWorld w;
    w.wind->numOfThermals = 1;
    w.wind->showThermals = true;
    w.wind->thermalColorGrad = ColorRamp({{0.0f, kRising}}, {{0.0f, 0.5f}});
    w.wind->SetThermals(true);
    const Wind::Thermal& t = w.wind->thermal()[0];
    ASSERT_TRUE(t.active);
    w.f.Start();
    const Vec3 inside = t.startPoint + Vec3{0, 50, 0};  // calm: the column stands upright
    w.camera->SetPosition(inside);
    w.f.Frames(1);
    EXPECT_NEAR(0.5f * 0.12f, w.Line(0)->material->color.a, 1e-5f);
    w.camera->SetPosition(inside + Vec3{2000, 0, 0});
    w.f.Frames(1);
    EXPECT_NEAR(0.5f, w.Line(0)->material->color.a, 1e-5f);
    EXPECT_NEAR(1.0f, w.Line(0)->material->color.r, 1e-5f) << "its colour stays its strength's";
}

TEST(WindMarkersTest, ShowThermalsShowsEverySlotsMarkerAndHidesThemAll) {
    MarkerWorld w;
    // The sun too low for level ground: every placement fails and the markers stay hidden.
    w.f.scene().Find("Sun")->SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    w.wind->numOfThermals = 3;
    w.wind->showThermals = true;
    w.wind->SetThermals(true);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Child("TM_" + std::to_string(i))->activeSelf());
    // The switch acts on every marker, placed or not, whereas SetThermals left these hidden
    // although showThermals was already on.
    w.wind->SetShowThermals(true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.Child("TM_" + std::to_string(i))->activeSelf());
    w.wind->SetShowThermals(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.Child("TM_" + std::to_string(i))->activeSelf());

    // Markers exist with thermals off too, hidden until shown.
    MarkerWorld off;
    off.wind->numOfThermals = 2;
    off.wind->SetThermals(false);
    ASSERT_NE(nullptr, off.Child("TM_1"));
    EXPECT_FALSE(off.Child("TM_1")->activeSelf());
}

TEST(WindMarkersTest, StreamsAreSeededRoundTheCameraAndDriftWithTheLocalWind) {
    MarkerWorld w;
    w.camera->SetPosition({100.0f, 300.0f, 50.0f});
    w.wind->useWindStreams = true;
    w.wind->numOfWindStreams = 12;
    w.wind->windStreamWidth = 2.0f;
    w.wind->windSteamTime = 4.0f;
    w.wind->windDir = {1.0f, 0.0f, 0.0f};
    w.wind->windSpd = 5.0f;
    w.wind->SetThermals(false);
    w.f.Start();
    w.f.Frames(1);  // made at the origin, 300 m from the camera: every one is seeded round it
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        SceneNode* stream = w.Child("WS_" + std::to_string(i));
        ASSERT_NE(nullptr, stream);
        const TrailRenderer* trail = stream->GetComponent<TrailRenderer>();
        ASSERT_NE(nullptr, trail);
        EXPECT_FLOAT_EQ(4.0f, trail->time);
        EXPECT_FLOAT_EQ(2.0f, trail->startWidth);
        EXPECT_FLOAT_EQ(0.8f, trail->endWidth);
        EXPECT_FALSE(trail->castShadows);
        const Vec3 offset = stream->position() - w.camera->position();
        for (float v : {offset.x, offset.y, offset.z}) {
            EXPECT_EQ(std::floor(v), v);
            EXPECT_GE(v, -100.0f);
            EXPECT_LT(v, 100.0f);
        }
    }

    // One frame later those inside the sphere have moved 5 m/s x dt downwind, level air's colour.
    SceneNode* inside = nullptr;
    for (int i = 0; i < 12 && !inside; ++i) {
        SceneNode* s = w.Child("WS_" + std::to_string(i));
        if (Vec3::Distance(s->position(), w.camera->position()) < 95.0f) inside = s;
    }
    ASSERT_NE(nullptr, inside);
    const Vec3 was = inside->position();
    w.f.Frames(1, 0.1f);
    test::ExpectNear(was + Vec3{0.5f, 0.0f, 0.0f}, inside->position(), 1e-3f);
    const Color c = inside->GetComponent<TrailRenderer>()->colorRamp.Evaluate(0.0f);
    EXPECT_NEAR(kLevel.g, c.g, 1e-5f);
    // See-through even at the head, fading to nothing at the tail.
    EXPECT_NEAR(0.7f, inside->GetComponent<TrailRenderer>()->colorRamp.Evaluate(0.0f).a, 1e-5f);
    EXPECT_NEAR(0.0f, inside->GetComponent<TrailRenderer>()->colorRamp.Evaluate(1.0f).a, 1e-5f);

    // Hidden streams are frozen; shown again they move on from where they were.
    w.wind->SetShowWind(false);
    EXPECT_FALSE(inside->activeSelf());
    const Vec3 frozen = inside->position();
    w.f.Frames(3, 0.1f);
    test::ExpectNear(frozen, inside->position());
    w.wind->SetShowWind(true);
    EXPECT_TRUE(inside->activeSelf());
    w.f.Frames(1, 0.1f);
    test::ExpectNear(frozen + Vec3{0.5f, 0.0f, 0.0f}, inside->position(), 1e-3f);
}

// A stream that leaves the sphere round the camera jumps to a new place: its trail starts
// afresh there instead of drawing a streak from where it was.
TEST(WindMarkersTest, AReseededStreamStartsItsTrailAfresh) {
    MarkerWorld w;
    w.camera->SetPosition({0.0f, 300.0f, 0.0f});
    w.wind->useWindStreams = true;
    w.wind->numOfWindStreams = 1;
    w.wind->windDir = {1.0f, 0.0f, 0.0f};
    w.wind->windSpd = 5.0f;
    w.wind->SetThermals(false);
    w.f.Start();
    w.f.Frames(1);
    SceneNode* stream = w.Child("WS_0");
    const TrailRenderer* trail = stream->GetComponent<TrailRenderer>();
    stream->SetPosition(w.camera->position());  // well inside the sphere
    w.f.Frames(5, 0.1f);                        // drifting 0.5 m a frame, a point each
    ASSERT_GE(trail->positionCount(), 4);
    w.camera->SetPosition({2000.0f, 300.0f, 0.0f});
    w.f.Frames(1, 0.1f);
    const Vec3 at = stream->position();
    EXPECT_LT(Vec3::Distance(at, w.camera->position()), 175.0f) << "in the cube round the camera";
    EXPECT_LE(trail->positionCount(), 1);
    for (const TrailRenderer::Point& p : trail->points()) test::ExpectNear(at, p.position);
}

TEST(WindMarkersTest, StreamColourTellsRisingFromStillAir) {
    MarkerWorld w;
    w.wind->useWindStreams = true;
    w.wind->numOfWindStreams = 1;
    // The stream is later put 200 m to the side of the camera. That is inside this radius of 300,
    // so it stays where it was put, and outside the thermal's 150, so the air there is still.
    w.wind->windStreamRad = 300;
    w.wind->thermalRadMin = w.wind->thermalRadMax = 150;
    // Equal limits leave one possible strength, 3 m/s, which is also the top of the colour scale.
    w.wind->thermalSpdMin = w.wind->thermalSpdMax = 3.0f;
    w.wind->SetThermals(true);  // calm: only the thermal moves the air
    ASSERT_TRUE(w.wind->thermal()[0].active);
    const Vec3 core = w.wind->thermal()[0].startPoint + Vec3{0.0f, 40.0f, 0.0f};
    w.camera->SetPosition(core);
    w.f.Start();
    // This frame has to pass before a test places the stream, because seeding would overwrite the
    // position.
    w.f.Frames(1);  // seeded round the camera
    SceneNode* stream = w.Child("WS_0");
    // Puts the stream at `p` and runs one frame, in which Wind recolours and moves it. The stream
    // is left where the air took it, and the position checks after each call depend on that.
    const auto colourAt = [&](Vec3 p) {
        stream->SetPosition(p);
        w.f.Frames(1, 0.1f);
        return stream->GetComponent<TrailRenderer>()->colorRamp.Evaluate(0.0f);
    };
    // Straight up in the column: the top colour, rising 3 m/s x 0.1 s.
    EXPECT_NEAR(kRising.r, colourAt(core).r, 1e-5f);
    test::ExpectNear(core + Vec3{0.0f, 0.3f, 0.0f}, stream->position(), 1e-4f);
    // Still air beside it: the middle colour, and the stream stays put.
    const Vec3 beside = core + Vec3{0.0f, 0.0f, 200.0f};
    EXPECT_NEAR(kLevel.g, colourAt(beside).g, 1e-5f);
    test::ExpectNear(beside, stream->position());
}

TEST(WindMarkersTest, NoStreamsWhenTheyWereOffAtStartUp) {
    MarkerWorld w;
    w.wind->SetThermals(false);
    // Sets the flag after SetThermals has run and creates no nodes. The tests that do get streams
    // set useWindStreams before that call.
    w.wind->SetShowWind(true);
    EXPECT_TRUE(w.wind->useWindStreams);
    w.f.Start();
    w.f.Frames(2);
    EXPECT_EQ(nullptr, w.Child("WS_0"));
}

// The default scene, started with every atmosphere switch stored on and 10 kn from 270 degrees:
// the thermals are placed round the sailplane and lift, their markers show, and the streams are
// made, shown and drift round the camera.
TEST(WindMarkersTest, TheDefaultSceneShowsThermalsAndStreamsWhenTheStoredSettingsSaySo) {
    test::SceneFixture f;
    // The settings are stored before LoadScene so that the scene starts up with them.
    f.settings.SetInt("ShowThermals", 1);
    f.settings.SetInt("Thermals", 1);
    f.settings.SetInt("ShowWind", 1);
    f.settings.SetFloat("WindSpd", 10.0f);
    f.settings.SetFloat("WindDir", 270.0f);
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
    f.Frames(2);
    SceneNode* air = f.scene().FindPath("Atmosphere");
    ASSERT_NE(nullptr, air);
    Wind* wind = air->GetComponent<Wind>();
    ASSERT_TRUE(wind->thermals);
    ASSERT_EQ(static_cast<size_t>(wind->numOfThermals), wind->thermal().size());
    int active = 0;
    for (int i = 0; i < wind->numOfThermals; ++i) {
        const Wind::Thermal& t = wind->thermal()[static_cast<size_t>(i)];
        EXPECT_EQ(t.active, air->FindChild("TM_" + std::to_string(i))->activeSelf());
        if (!t.active) continue;
        ++active;
        const Vec3 core = Wind::PointBetween(t.endPoint, t.startPoint, 0.2f);
        // The lift need only pass half the strength: a slot of 4 m/s must give more than 2 here.
        EXPECT_GT(wind->GetWorldPosWind(core).y, 0.5f * t.strength) << "slot " << i;
    }
    // Without this, a run in which no slot found a place would pass with no lift checked.
    EXPECT_GT(active, 0);

    const Vec3 camera = f.scene().FindWithTag("MainCamera")->position();
    for (int i = 0; i < wind->numOfWindStreams; ++i) {
        SceneNode* stream = air->FindChild("WS_" + std::to_string(i));
        ASSERT_NE(nullptr, stream) << i;
        EXPECT_TRUE(stream->activeSelf());
        EXPECT_LT(Vec3::Distance(stream->position(), camera), 200.0f);
    }
}

}  // namespace
}  // namespace aloft
