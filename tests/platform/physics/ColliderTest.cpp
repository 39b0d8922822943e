/*
 * Checks collider geometry from outside, by casting rays at shapes and comparing hit distances,
 * and then how colliders on child nodes combine under a parent's RigidBody. Each scene is fully
 * built before Start, and the rays go through the PhysicsWorld of that scene. The second test also
 * reads velocities through Telemetry, which depends on whether the watched node has a body of its
 * own.
 */
#include "platform/physics/Collider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/loop/Telemetry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Rays from far out along each axis find each shape's surface where its fields put it.
TEST(ColliderTest, ShapesAreWhereTheirFieldsSay) {
    struct Case {
        const char* name;
        std::function<void(SceneNode&)> make;
        Vec3 scale;
        Vec3 halfExtent;  // distance from the centre to the surface along x, y and z
    };
    const Case cases[] = {
        {"box",
         [](SceneNode& n) {
             n.AddComponent<BoxCollider>().size = {1, 0.02f, 3};
         },
         Vec3::One(),
         {0.5f, 0.01f, 1.5f}},
        {"scaled box",
         [](SceneNode& n) {
             n.AddComponent<BoxCollider>().size = {1, 1, 1};
         },
         {2, 3, 4},
         {1, 1.5f, 2}},
        {"sphere",
         [](SceneNode& n) { n.AddComponent<SphereCollider>().radius = 0.7f; },
         Vec3::One(),
         {0.7f, 0.7f, 0.7f}},
        {"capsule y",
         [](SceneNode& n) {
             auto& c = n.AddComponent<CapsuleCollider>();
             // Height includes the round caps: the expected half extent along the axis is 2 / 2 =
             // 1, not 1 plus the radius.
             c.radius = 0.25f;
             c.height = 2;
         },
         Vec3::One(),
         {0.25f, 1, 0.25f}},
        {"capsule z",
         [](SceneNode& n) {
             auto& c = n.AddComponent<CapsuleCollider>();
             c.radius = 0.025f;
             c.height = 1;
             c.direction = 2;
         },
         Vec3::One(),
         {0.025f, 0.025f, 0.5f}},
        {"hull of the renderer's mesh",
         [](SceneNode& n) {
             n.AddComponent<MeshRenderer>().mesh =
                 std::make_shared<Mesh>(MeshGen::Box({2, 0.4f, 1}));
             // No mesh is assigned here, so the collider has to take the one from the renderer on
             // the same node.
             n.AddComponent<MeshCollider>();
         },
         Vec3::One(),
         {1, 0.2f, 0.5f}},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so a ray can meet no shape but the one under test.
        test::SceneFixture f;
        Scene& s = f.NewScene();
        SceneNode& n = s.CreateNode("Shape");
        const Vec3 centre{3, 4, 5};
        n.SetPosition(centre);
        n.SetLocalScale(c.scale);
        c.make(n);
        f.Start();
        PhysicsWorld& world = PhysicsWorld::Of(s);
        for (int axis = 0; axis < 3; ++axis) {
            Vec3 dir;
            dir[axis] = -1;
            PhysicsWorld::RaycastHit hit;
            // Starts 10 m out on the positive side and looks back at the centre, so the hit
            // distance is 10 minus the half extent: 9.99 for the 0.02 m thick box along y.
            ASSERT_TRUE(world.Raycast(centre - dir * 10, dir, 20, hit)) << c.name << " " << axis;
            EXPECT_NEAR(10 - c.halfExtent[axis], hit.distance, 5e-3f) << c.name << " " << axis;
            EXPECT_EQ(&n, hit.node);
            // The node has no RigidBody, so the hit names a node but no body.
            EXPECT_EQ(nullptr, hit.body);
        }
    }
}

TEST(ColliderTest, CollidersOnChildrenJoinTheBodyAndSetItsCentreOfMass) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& craft = s.CreateNode("Craft");
    auto& rb = craft.AddComponent<RigidBody>();
    // A hull whose mesh sits off the node origin: its centroid, not the origin, counts.
    auto cube = std::make_shared<Mesh>(MeshGen::Box({1, 1, 1}));
    // Moves the vertices and leaves the node at the origin. A centre of mass taken from node
    // origins would come out at z = -1 instead of 0.
    for (Vec3& v : cube->vertices) v += Vec3{0, 0, 2};
    cube->RecalculateBounds();
    SceneNode& hull = s.CreateNode("Hull", &craft);
    hull.AddComponent<MeshCollider>().mesh = cube;
    SceneNode& wing = s.CreateNode("Wing", &craft);
    auto& box = wing.AddComponent<BoxCollider>();
    box.size = {1, 1, 1};
    box.center = {0, 0, -2};
    f.Start();
    f.Frames(1, 0.02f);
    EXPECT_EQ(&rb, box.attachedRigidbody());
    test::ExpectNear({0, 0, 0}, rb.centerOfMass(), 1e-4f);  // two unit cubes at z = +2 and -2
    PhysicsWorld::RaycastHit hit;
    ASSERT_TRUE(PhysicsWorld::Of(s).Raycast({0, 0, 10}, {0, 0, -1}, 20, hit));
    // The hull's near face is at z = 2 + 0.5, and 10 - 2.5 = 7.5.
    EXPECT_NEAR(7.5f, hit.distance, 5e-3f);
    EXPECT_EQ(&rb, hit.body);
    // The hit reports the node that owns the body, not the child that carries the collider.
    EXPECT_EQ(&craft, hit.node);
    // Telemetry reads the body's velocity for a watched node with a body.
    rb.SetVelocity({1, 2, 3});
    test::ExpectNear({1, 2, 3}, Telemetry::Measure(s, craft, nullptr).velocity);
    test::ExpectNear({0, 0, 0}, Telemetry::Measure(s, wing, nullptr).velocity);  // no body
}

}  // namespace
}  // namespace aloft
