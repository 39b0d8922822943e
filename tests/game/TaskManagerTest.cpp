/*
 * Checks how goals follow one another: from a fixed list of points, or drawn at random within the
 * terrain. TaskManager keeps one marker and moves it when the player's aircraft enters it or Tab
 * is pressed, so the tests read the marker's position to see which goal is current. The scenes
 * come from text with the manager's fields spliced in, and settings that leave no usable goal must
 * stop the load with an error.
 */
#include "game/TaskManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/LoadError.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TapKey.h"

namespace aloft {
namespace {

// A one-metre goal marker template, the player's aircraft (a body with a collider, its tag on a
// child as the sailplane has it), an AI aircraft and a shell.
std::string World(const std::string& manager) {
    // Gravity is zero, so a body given a velocity flies straight and one left alone stays at its
    // height.
    return R"({"settings": {"gravity": [0, 0, 0]}, "objects": [
        {"name": "GoalTemplate", "active": false, "components": [
          {"type": "SphereCollider", "radius": 0.5, "isTrigger": true},
          {"type": "MeshRenderer", "mesh": {"sphere": {"radius": 0.5}}}, {"type": "GoalTrigger"}]},
        {"name": "Tasks", "tag": "TaskManager", "components": [)" +
           manager + R"(]},
        {"name": "Player", "position": [0, 500, -100], "components": [
          {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.5}],
         "children": [{"name": "Fuselage", "tag": "Aircraft_Player"}]},
        {"name": "AI", "position": [20, 500, -100], "components": [
          {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.5}],
         "children": [{"name": "Fuselage", "tag": "Aircraft_AI"}]}]})";
}

constexpr const char* kCourse =
    R"({"type": "TaskManager", "goalMarkerTemplate": {"ref": "GoalTemplate"},
    "taskType": "pointArray", "points": [[0, 500, 0], [20, 500, 0], [40, 500, 0]]})";

SceneNode* Marker(Scene& s) {
    return s.Find("Tasks")->GetComponent<TaskManager>()->marker.get();
}

// Flies a body through the marker where it stands now.
void FlyThrough(test::SceneFixture& f, const char* who) {
    Scene& s = f.scene();
    SceneNode* body = s.Find(who);
    // Starts 3 m short of the marker. At 20 m/s, 30 frames of 0.01 s carry the body 6 m, to 3 m
    // beyond. The marker may move on at entry, so its position is read just once.
    body->SetPosition(Marker(s)->position() + Vec3{0, 0, -3});
    body->GetComponent<RigidBody>()->SetVelocity({0, 0, 20});
    f.Frames(30, 0.01f);
    body->GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
    // Parks the body far from the course, so that it can't enter the next goal by chance; the two
    // frames let physics take up the move.
    body->SetPosition({0, 900, -500});
    f.Frames(2, 0.01f);
}

TEST(TaskManagerTest, PointsComeRoundInOrderOnEntryOrKey) {
    test::SceneFixture f;
    Scene& s = f.LoadText(World(kCourse));
    f.Start();
    f.Frames(1);
    ASSERT_NE(nullptr, Marker(s));
    EXPECT_EQ((Vec3{0, 500, 0}), Marker(s)->position());
    FlyThrough(f, "Player");
    EXPECT_EQ((Vec3{20, 500, 0}), Marker(s)->position());
    test::TapKey keys;
    f.engine.SetInputBackend(&keys);
    keys.Tap("Tab");
    f.Frames(1);
    EXPECT_EQ((Vec3{40, 500, 0}), Marker(s)->position());
    FlyThrough(f, "Player");
    EXPECT_EQ((Vec3{0, 500, 0}), Marker(s)->position());  // round again
    FlyThrough(f, "AI");                                  // only the player's aircraft counts
    EXPECT_EQ((Vec3{0, 500, 0}), Marker(s)->position());
}

TEST(TaskManagerTest, RandomGoalsStayInsideTheTerrainSquare) {
    test::SceneFixture f;
    Scene& s =
        f.LoadText(World(R"({"type": "TaskManager", "goalMarkerTemplate": {"ref": "GoalTemplate"},
        "terrainSize": 2000, "disableMarkerMesh": true})"));
    f.Start();
    TaskManager* tm = s.Find("Tasks")->GetComponent<TaskManager>();
    // Hiding the mesh leaves the trigger working, as the flight at the end shows.
    EXPECT_FALSE(Marker(s)->GetComponent<MeshRenderer>()->enabled());
    for (int i = 0; i < 200; ++i) {
        tm->GeneratePoint();
        const Vec3 p = Marker(s)->position();
        // The template sphere is 1 m across (radius 0.5), so its scale is the marker's diameter in
        // metres.
        const float d = Marker(s)->localScale().x;
        // Goals fall on whole metres and keep 5 m from the edges: with a terrain of 2000 they run
        // from 5 to 1994. Upper bounds are exclusive, for the diameter too.
        ASSERT_TRUE(p.x >= 5 && p.x < 1995 && p.x == std::floor(p.x)) << p.x;
        ASSERT_TRUE(p.z >= 5 && p.z < 1995 && p.z == std::floor(p.z)) << p.z;
        ASSERT_EQ(1000.0f, p.y);
        ASSERT_TRUE(d >= 15 && d < 100 && d == std::floor(d)) << d;
    }
    // Unseen, it still triggers.
    const Vec3 before = Marker(s)->position();
    FlyThrough(f, "Player");
    // The new goal is random as well, but among 1990 by 1990 spots a repeat is very unlikely.
    EXPECT_NE(before, Marker(s)->position());
}

TEST(TaskManagerTest, AMarkerInTheSceneIsReused) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"objects": [
        {"name": "Goal", "components": [{"type": "MeshRenderer", "mesh": {"sphere": {"radius": 0.5}}}]},
        {"name": "GoalTemplate", "active": false},
        {"name": "Tasks", "tag": "TaskManager", "components": [{"type": "TaskManager",
          "marker": {"ref": "Goal"}, "goalMarkerTemplate": {"ref": "GoalTemplate"},
          "taskType": "pointArray", "points": [[1, 2, 3]]}]}]})");
    // Counted before Start: an equal count afterwards shows that no copy of the template was made.
    const int nodes = s.nodeCount();
    f.Start();
    EXPECT_EQ(s.Find("Goal"), Marker(s));
    EXPECT_EQ(nodes, s.nodeCount());
    EXPECT_EQ((Vec3{1, 2, 3}), s.Find("Goal")->position());
}

TEST(TaskManagerTest, GoalsThatCannotBeReachedFailTheLoadNamingTheField) {
    struct Case {
        const char* fields;
        const char* named;
    };
    // Several of these leave an empty range to draw from. A terrain of 10 less 5 m at each edge
    // runs from 5 up to, but not including, 5; a diameter from 50 to below 50 has no value either.
    const Case cases[] = {
        {R"("terrainSize": 10)", "terrainSize"},
        {R"("terrainSize": 2000, "markerAGL_Max": 500)", "markerAGL_Max"},
        {R"("terrainSize": 2000, "markerDia_Min": 50, "markerDia_Max": 50)", "markerDia_Max"},
        {R"("terrainSize": 2000, "markerDia_Min": 0)", "markerDia_Min"},
        {R"("taskType": "pointArray", "points": [])", "points"},
    };
    for (const Case& c : cases) {
        test::SceneFixture f;
        try {
            f.LoadText(World(std::string(R"({"type": "TaskManager", )") + c.fields + "}"));
            // The error may come from loading or from starting, so both calls stand inside the try
            // block.
            f.Start();
            ADD_FAILURE() << c.fields << " loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.named)) << e.what();
        }
    }
}

}  // namespace
}  // namespace aloft
