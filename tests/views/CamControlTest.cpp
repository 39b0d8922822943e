#include "views/CamControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/SwipeArea.h"
#include "instruments/FlightInfo.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"
#include "views/MiniMap.h"

namespace aloft {
namespace {

using test::ExpectNear;

constexpr float kStep = 0.02f;

// A weightless aircraft (its body's velocity is set by hand and the physics never runs, so its
// pose stays put), an optional pilot on it, an object named "Pilot" elsewhere (as the
// InputManager's is in the default scene), and a camera with a rig of the given fields.
struct RigFixture : test::UiFixture {
    SceneNode* aircraft = nullptr;
    SceneNode* camera = nullptr;
    CamControl* rig = nullptr;
    RigidBody* body = nullptr;

    explicit RigFixture(const std::string& rigFields = "", bool withPilot = true,
                        const std::string& storedCam = "") {
        if (!storedCam.empty()) settings.SetInt("Cam", std::stoi(storedCam));
        const std::string pilot =
            withPilot
                ? R"(, "children": [{"name": "Seat", "tag": "Pilot", "position": [0, 0.5, 0.2]}])"
                : "";
        LoadText(R"({"objects": [
            {"name": "Pilot", "position": [500, 0, 500]},
            {"name": "Camera", "position": [0, 5, 0],
             "components": [{"type": "Camera"}, {"type": "CamControl")" +
                 (rigFields.empty() ? "" : ", " + rigFields) + R"(}]},
            {"name": "Glider", "children": [
              {"name": "Fuselage", "tag": "Aircraft_Player", "position": [10, 100, -20],
               "components": [{"type": "RigidBody", "useGravity": false, "mass": 1}])" +
                 pilot + R"(}]}]})");
        aircraft = scene().FindPath("Glider/Fuselage");
        camera = scene().FindPath("Camera");
        rig = camera->GetComponent<CamControl>();
        body = aircraft->GetComponent<RigidBody>();
    }
    // Runs the view's step as the physics hook would, without moving any body.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rig->onPhysicsStep();
    }
    void Pose(Vec3 position, Vec3 euler, Vec3 velocity = {}) {
        aircraft->SetPositionAndRotation(position, Quat::Euler(euler));
        body->SetPosition(position);
        body->SetRotation(Quat::Euler(euler));
        body->SetVelocity(velocity);
    }
    void Enter(int view) {
        while (rig->cam() != view) rig->ChangeCam();
    }
};

TEST(CamControl, FollowViewSitsBehindTheFlightPathAndLooksOneSecondAhead) {
    RigFixture f(
        R"("followDist": 8, "velLowPassGain": 1, "posLowPassGain": 1, "offset": [0, 1, 0])");
    f.Start();
    const Vec3 p{30, 120, 40};
    const Vec3 v{6, -1, 8};  // 10.05 m/s, not along the nose
    f.Pose(p, {0, 200, 0}, v);
    f.Steps(2);  // the aim trails the position by one step
    const Vec3 expected = p - v.Normalized() * 8.0f + Vec3{0, 1, 0};
    ExpectNear(expected, f.camera->position(), 1e-4f);
    ExpectNear((p + v - expected).Normalized(), f.camera->forward(), 1e-4f);
}

// Low along a slope the place behind the aircraft is in the hill, or below the ground the
// aircraft is over: the camera keeps 1.5 m above the ground where the camera is.
TEST(CamControl, FollowViewKeepsItsClearanceOverTheGroundBehindOnASlope) {
    struct Case {
        const char* what;
        float height;  // of the aircraft over x = 0, z = 0, where the ground is 50 m
        float vz;
        float cameraY;  // 8 m behind it
    };
    const Case cases[] = {
        {"downhill: behind is 0.8 m higher", 50.5f, -10.0f, 50.8f + 1.5f},
        {"uphill: behind is 0.8 m lower", 50.5f, 10.0f, 49.2f + 1.5f},
        {"high enough", 60.0f, -10.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigFixture f(R"("followDist": 8, "velLowPassGain": 1, "posLowPassGain": 1)");
        // Rising 1 in 10 towards +z: 0 m at z = -500, 100 m at z = 500.
        SceneNode& hill = f.scene().CreateNode("Hill");
        hill.SetPosition({-500, 0, -500});
        auto& tile = hill.AddComponent<TerrainTile>();
        tile.size = {1000, 200, 1000};
        tile.SetHeights(2, 2, {0, 0, 100, 100});
        f.Start();
        f.Pose({0, c.height, 0}, {0, 0, 0}, {0, 0, c.vz});
        f.Steps(2);
        ExpectNear({0, c.cameraY, c.vz < 0 ? 8.0f : -8.0f}, f.camera->position(), 1e-3f);
    }
}

TEST(CamControl, FollowViewKeepsItsSmoothedVelocityAtLowSpeed) {
    // The share of a new velocity sample fades out between 2 and 1.375 m/s: at rest the camera
    // neither turns nor swings round the aircraft.
    struct Case {
        float speed;
        float share;  // of the new sample, with a gain of 0.5
    };
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{1.375f, 0.0f}, Case{1.5f, 0.1f}, Case{3.0f, 0.5f}}) {
        SCOPED_TRACE(c.speed);
        RigFixture f(R"("followDist": 5, "velLowPassGain": 0.5, "posLowPassGain": 1)");
        f.Start();
        f.Pose({0, 100, 0}, {0, 0, 0}, {c.speed, 0, 0});
        // Entering the view seeds the smoothed velocity with the nose's direction, (0, 0, 1).
        f.Enter(1);
        f.Enter(0);
        f.Steps(1);
        const Vec3 smoothed = Vec3{c.speed, 0, 0} * c.share + Vec3{0, 0, 1} * (1.0f - c.share);
        ExpectNear(Vec3{0, 100, 0} - smoothed.Normalized() * 5.0f, f.camera->position(), 1e-4f);
    }
}

TEST(CamControl, GroundViewJumpsOnlyWhenTheAircraftIsFartherThanChangeDist) {
    struct Case {
        float distance;
        bool jumps;
    };
    for (const Case c : {Case{100.0f, false}, Case{100.1f, true}}) {
        SCOPED_TRACE(c.distance);
        RigFixture f(R"("groundPos": [40, 7, -60])");
        f.Start();
        f.Enter(1);
        // At its home: y 0 raised to the clearance above the plain, whatever groundPos.y says.
        const Vec3 home{40, 1.5f, -60};
        ExpectNear(home, f.camera->position());
        EXPECT_FLOAT_EQ(f.camera->GetComponent<Camera>()->fieldOfView, 40.0f);
        const Vec3 p = home + Vec3{0, 0, c.distance};
        f.Pose(p, {0, 90, 0});
        f.Steps(1);
        const Vec3 at = f.camera->position();
        if (!c.jumps) {
            ExpectNear(home, at);
        } else {
            // Within 15 m sideways, 1.5 m below to 15 m above the aircraft.
            EXPECT_LE(std::abs(at.x - p.x), 15.0f);
            EXPECT_LE(std::abs(at.z - p.z), 15.0f);
            EXPECT_GE(at.y, p.y - 1.5f);
            EXPECT_LE(at.y, p.y + 15.0f);
        }
        // Either way it turns to the aircraft: its smoothed position is 0.999 of the way there
        // after one step, all but a millionth after two.
        f.Steps(1);
        ExpectNear(at, f.camera->position());
        EXPECT_LT(Vec3::Angle(p - at, f.camera->forward()), 0.01f);
    }
}

TEST(CamControl, FirstPersonRidesThePilotAndFollowsItsSmoothedLineOfSight) {
    RigFixture f(R"("lookDownOffset": 0.25, "fpvCamOffset": [0, 0.1, 0.05])");
    f.Start();
    f.Pose({0, 100, 0}, {0, 0, 0});
    f.Enter(2);
    SceneNode* seat = f.scene().FindPath("Glider/Fuselage/Seat");
    ASSERT_EQ(f.rig->pilotNode(), seat) << "the pilot on the aircraft, not the other 'Pilot'";
    EXPECT_EQ(f.camera->parent(), seat);
    ExpectNear({0, 0.1f, 0.05f}, f.camera->localPosition());
    EXPECT_FLOAT_EQ(f.camera->GetComponent<Camera>()->nearClipPlane, 0.1f);

    // Settled, it looks along forward - 0.25 up: 14 degrees down.
    f.Steps(200);
    ExpectNear(Vec3{0, -0.25f, 1}.Normalized(), f.camera->forward(), 1e-4f);
    // The aircraft turns 90 degrees right at once: the smoothed line of sight takes a fifth of
    // the new one in the first step, so the view swings 14 degrees, not 90, and then follows.
    f.Pose({0, 100, 0}, {0, 90, 0});
    f.Steps(1);
    const Vec3 flat = Vec3{f.camera->forward().x, 0, f.camera->forward().z};
    EXPECT_NEAR(Vec3::Angle(Vec3{0, 0, 1}, flat), std::atan(0.25f) * 180.0f / 3.14159265f, 0.05f);
    f.Steps(200);
    ExpectNear(Vec3{1, -0.25f, 0}.Normalized(), f.camera->forward(), 1e-4f);
    // The horizon banks with the aircraft.
    f.Pose({0, 100, 0}, {0, 90, 30});
    f.Steps(200);
    EXPECT_LT(Vec3::Angle(f.aircraft->up(), f.camera->up()), 15.0f);
}

TEST(CamControl, FirstPersonSwipeLooksAroundAndLettingGoLooksAheadAgain) {
    RigFixture f(R"("senseX": 100, "senseY": 50)");
    f.Start();
    f.Pose({0, 100, 0}, {0, 0, 0});
    f.Enter(2);
    f.Steps(200);
    SwipeArea::swiping = true;
    SwipeArea::swipeVector = {3, 2};  // right and up
    f.Steps(5);
    // Degrees relative to the pilot: yaw 100 * 3 * 0.02 * 5 = 30 right, pitch 50 * 2 * 0.1 = 10 up.
    EXPECT_NEAR(
        Vec3::SignedAngle(Vec3{0, 0, 1}, Vec3{f.camera->forward().x, 0, f.camera->forward().z},
                          Vec3::Up()),
        30.0f, 1e-3f);
    EXPECT_NEAR(f.camera->forward().y, std::sin(10.0f * 3.14159265f / 180.0f), 1e-4f);
    SwipeArea::swiping = false;
    SwipeArea::swipeVector = {};
    f.Steps(1);
    ExpectNear({0, 0, 1}, f.camera->forward(), 1e-4f);
}

TEST(CamControl, FirstPersonWithoutAPilotSitsAtTheBodysCentre) {
    RigFixture f("", false);
    f.Start();
    f.Pose({0, 100, 0}, {0, 45, 0});
    f.Enter(2);
    EXPECT_EQ(f.rig->pilotNode(), nullptr) << "the root 'Pilot' is not on the aircraft";
    EXPECT_EQ(f.camera->parent(), f.aircraft);
    ExpectNear(f.body->worldCenterOfMass(), f.camera->position(), 1e-4f);
    f.Steps(200);
    ExpectNear(f.aircraft->forward(), f.camera->forward(), 1e-4f);
}

TEST(CamControl, OffsetViewKeepsItsBearingAndSwingsWithTheSwipe) {
    RigFixture f(R"("oCDist": 10, "oCHeight": 3)");
    f.Start();
    const Vec3 p{10, 100, -20};
    f.Pose(p, {0, 0, 0});
    f.Enter(3);
    f.Steps(1);
    ExpectNear(p + Vec3{0, 3, 10}, f.camera->position(), 1e-4f);
    ExpectNear((Vec3{0, -3, -10}).Normalized(), f.camera->forward(), 1e-4f);
    // The aircraft turns: the camera stays towards world +z of it.
    f.Pose(p, {0, 120, 0});
    f.Steps(3);
    ExpectNear(p + Vec3{0, 3, 10}, f.camera->position(), 1e-4f);
    // A swipe of 5 for one step: 0.1 rad round the circle.
    SwipeArea::swipeVector = {5, 0};
    f.Steps(1);
    SwipeArea::swipeVector = {};
    ExpectNear(p + Vec3{10 * std::sin(0.1f), 3, 10 * std::cos(0.1f)}, f.camera->position(), 1e-4f);
    EXPECT_LT(Vec3::Angle(p - f.camera->position(), f.camera->forward()), 1e-2f);
}

TEST(CamControl, ViewsCycleAndTheViewIsStored) {
    RigFixture f;
    EXPECT_FALSE(f.settings.HasKey("Cam"));
    f.Start();
    EXPECT_EQ(f.settings.GetInt("Cam"), 0) << "a fresh install starts in the follow view, stored";
    for (int expected : {1, 2, 3, 0, 1}) {
        f.rig->ChangeCam();
        EXPECT_EQ(f.rig->cam(), expected);
        EXPECT_EQ(f.settings.GetInt("Cam"), expected);
        // Only the first-person view rides the pilot.
        EXPECT_EQ(f.camera->parent() != nullptr, expected == 2);
    }
}

TEST(CamControl, StartsInTheStoredViewAndSpaceCyclesIt) {
    RigFixture f("", true, "2");
    f.Start();
    EXPECT_EQ(f.rig->cam(), 2);
    EXPECT_EQ(f.camera->parent(), f.scene().FindPath("Glider/Fuselage/Seat"));
    f.Send([](Input& in) { in.KeyDown("Space"); });
    EXPECT_EQ(f.rig->cam(), 3);
    f.Frames(1);
    EXPECT_EQ(f.rig->cam(), 3) << "one view per press";
    f.Send([](Input& in) { in.KeyUp("Space"); });
    // Two quick presses within one frame: two views on.
    f.Send([](Input& in) {
        in.KeyDown("Space");
        in.KeyUp("Space");
        in.KeyDown("Space");
        in.KeyUp("Space");
    });
    EXPECT_EQ(f.rig->cam(), 1) << "every press counts";
    // During a first-person swipe Space restarts the free look instead.
    f.rig->ChangeCam();
    ASSERT_EQ(f.rig->cam(), 2);
    SwipeArea::swiping = true;
    f.Send([](Input& in) { in.KeyDown("Space"); });
    EXPECT_EQ(f.rig->cam(), 2);
    SwipeArea::swiping = false;
}

TEST(CamControl, HandsTheWatchedBodyToThePanel) {
    test::SceneFixture f;
    f.LoadText(R"({"objects": [
        {"name": "Other", "components": [{"type": "RigidBody", "useGravity": false}]},
        {"name": "Panel", "components": [{"type": "FlightInfo", "rbObj": "Other"}]},
        {"name": "Camera", "components": [{"type": "Camera"},
                                          {"type": "CamControl", "fInfo": "Panel"}]},
        {"name": "Glider", "tag": "Aircraft_Player",
         "components": [{"type": "RigidBody", "useGravity": false}]}]})");
    f.Start();
    EXPECT_EQ(f.scene().FindPath("Panel")->GetComponent<FlightInfo>()->rbObj.get(),
              f.scene().FindPath("Glider")->GetComponent<RigidBody>());
    EXPECT_EQ(MiniMap::target.get(), f.scene().FindPath("Glider"));
}

TEST(CamControl, GainsAreClampedAtLoad) {
    RigFixture f(R"("velLowPassGain": 1.7, "posLowPassGain": -0.5)");
    f.Start();
    EXPECT_FLOAT_EQ(f.rig->velLowPassGain, 1.0f);
    EXPECT_FLOAT_EQ(f.rig->posLowPassGain, 0.0f);
}

TEST(CamControl, WithoutAnAircraftTheCameraHoldsStill) {
    Log::Capture log;
    test::SceneFixture f;
    f.LoadText(R"({"objects": [
        {"name": "Map", "components": [{"type": "Camera", "orthographic": true}]},
        {"name": "Arrow"},
        {"name": "Camera", "position": [1, 2, 3], "rotation": [10, 20, 0],
         "components": [{"type": "Camera"}, {"type": "CamControl"},
                        {"type": "MiniMap", "mapCam": "Map", "arrow": "Arrow"}]}]})");
    f.Start();
    SceneNode* camera = f.scene().FindPath("Camera");
    CamControl* rig = camera->GetComponent<CamControl>();
    for (int view = 0; view < 4; ++view) {
        f.Frames(5);
        ExpectNear({1, 2, 3}, camera->position());
        ExpectNear(Quat::Euler(10, 20, 0) * Vec3::Forward(), camera->forward(), 1e-5f);
        rig->ChangeCam();
    }
    ExpectNear({0, 0, 0}, f.scene().FindPath("Map")->position());
    EXPECT_TRUE(log.Contains("no Aircraft_Player aircraft")) << log.text();
}

}  // namespace
}  // namespace aloft

namespace aloft {
namespace {

// A 3 m wing on a short fuselage, yawed 30 degrees, and a rig whose ground view zooms to a
// quarter of the screen's height.
struct ZoomFixture : test::SceneFixture {
    CamControl* rig = nullptr;
    Camera* camera = nullptr;
    SceneNode* aircraft = nullptr;
    explicit ZoomFixture(const std::string& share = "0.25") {
        LoadText(R"({"objects": [
            {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CamControl",
              "groundPos": [0, 0, 0], "eyeHeight": 1.7, "changeDist": 10000,
              "zoomFovMin": 1.5, "zoomFovMax": 60, "zoomScreenShare": )" +
                 share + R"(}]},
            {"name": "Glider", "rotation": [0, 30, 0], "position": [0, 1.7, 60], "children": [
              {"name": "Fuselage", "tag": "Aircraft_Player",
               "components": [{"type": "RigidBody", "useGravity": false, "mass": 1},
                              {"type": "MeshRenderer", "mesh": {"box": [0.2, 0.2, 1.2]}}],
               "children": [{"name": "Wing", "position": [0, 0.1, 0.1],
                 "components": [{"type": "MeshRenderer", "mesh": {"box": [3, 0.05, 0.3]}}]}]}]}]})");
        Start();
        rig = scene().FindPath("Camera")->GetComponent<CamControl>();
        camera = scene().FindPath("Camera")->GetComponent<Camera>();
        aircraft = scene().FindPath("Glider");
    }
    float FovAt(float metres) {
        aircraft->SetPosition({0, 1.7f, metres});
        rig->onPhysicsStep();
        return camera->fieldOfView;
    }
};

TEST(CamControl, GroundViewZoomsSoTheModelKeepsItsShareOfTheScreen) {
    ZoomFixture f;
    EXPECT_NEAR(f.rig->modelSize(), 3.0f, 1e-4f) << "the span, in the aircraft's own frame";
    while (f.rig->cam() != 1) f.rig->ChangeCam();
    ExpectNear(f.scene().FindPath("Camera")->position(), Vec3{0, 1.7f, 0}, 1e-5f);
    // 2 atan(3 / (2 x d x 0.25)): 11.42 degrees at 60 m, 2.29 at 300 m.
    EXPECT_NEAR(f.FovAt(60), 11.421f, 0.01f);
    EXPECT_NEAR(f.FovAt(300), 2.291f, 0.01f);
    EXPECT_FLOAT_EQ(f.FovAt(2000), 1.5f) << "the narrowest lens";
    EXPECT_FLOAT_EQ(f.FovAt(4), 60.0f) << "the widest lens";
    f.rig->ChangeCam();
    EXPECT_FLOAT_EQ(f.camera->fieldOfView, 60.0f) << "the onboard view has its own lens";
}

TEST(CamControl, WithoutZoomTheGroundViewKeepsFortyDegrees) {
    ZoomFixture f("0");
    while (f.rig->cam() != 1) f.rig->ChangeCam();
    EXPECT_FLOAT_EQ(f.FovAt(300), 40.0f);
}

// A scene with its own key starts in its own view and stores it there, leaving "Cam" alone; once
// stored, the stored view wins.
TEST(CamControl, ASceneWithItsOwnKeyStartsInItsStartViewAndKeepsIt) {
    const std::string scene = R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"},
          {"type": "CamControl", "camSettingsKey": "Cam_field", "startCam": 1}]},
        {"name": "Glider", "tag": "Aircraft_Player", "position": [0, 10, 50],
         "components": [{"type": "RigidBody", "useGravity": false, "mass": 1}]}]})";
    {
        test::SceneFixture f;
        f.settings.SetInt("Cam", 3);
        f.LoadText(scene);
        f.Start();
        CamControl* rig = f.scene().FindPath("Camera")->GetComponent<CamControl>();
        EXPECT_EQ(rig->cam(), 1);
        EXPECT_EQ(f.settings.GetInt("Cam_field"), 1);
        rig->ChangeCam();
        EXPECT_EQ(f.settings.GetInt("Cam_field"), 2);
        EXPECT_EQ(f.settings.GetInt("Cam"), 3) << "the other scenes' view is left as it was";
    }
    test::SceneFixture f;
    f.settings.SetInt("Cam_field", 3);
    f.LoadText(scene);
    f.Start();
    EXPECT_EQ(f.scene().FindPath("Camera")->GetComponent<CamControl>()->cam(), 3);
}

}  // namespace
}  // namespace aloft
