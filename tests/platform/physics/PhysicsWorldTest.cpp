#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Reflection.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {

// Counts trigger entries on its node.
class ZoneCounter : public Component {
public:
    int entries = 0;
    std::vector<std::string> who;
    void onZoneEntered(SceneNode& other) override {
        ++entries;
        who.push_back(other.name());
    }
    static void Reflect(Reflection<ZoneCounter>& r) { ALOFT_FIELD(r, entries); }
};
ALOFT_COMPONENT(ZoneCounter)

namespace {

struct Rig : test::SceneFixture {
    Scene* s = &NewScene();
    SceneNode& Ground() {
        SceneNode& g = s->CreateNode("Ground");
        g.SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().size = {100, 1, 100};
        return g;
    }
    RigidBody& Ball(const std::string& name, Vec3 at, int layer = 0) {
        SceneNode& n = s->CreateNode(name);
        n.SetPosition(at);
        n.SetLayer(layer);
        auto& rb = n.AddComponent<RigidBody>();
        n.AddComponent<SphereCollider>().radius = 0.5f;
        return rb;
    }
    void Steps(int n) { Frames(n, 0.02f); }
};

TEST(PhysicsWorldTest, ABoxFallsOntoTheGroundAndComesToRest) {
    Rig r;
    r.Ground();
    SceneNode& box = r.s->CreateNode("Box");
    box.SetPosition({0, 3, 0});
    box.AddComponent<RigidBody>().SetMass(2.0f);
    box.AddComponent<BoxCollider>();
    r.Start();
    r.Steps(10);
    EXPECT_NEAR(3.0f - 0.5f * 9.81f * 0.2f * 0.2f, box.position().y, 0.03f);  // free fall
    r.Steps(300);
    EXPECT_NEAR(0.5f, box.position().y, 0.02f);
    EXPECT_TRUE(box.GetComponent<RigidBody>()->IsSleeping());
}

// The world keeps small pools of contacts; more touching pairs than they hold still collide.
TEST(PhysicsWorldTest, MoreRestingBodiesThanTheContactPoolHoldsAllStayOnTheGround) {
    Rig r;
    r.Ground();
    std::vector<RigidBody*> balls;
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 20; ++k)  // 400 balls 2 m apart, each touching only the ground
            balls.push_back(&r.Ball("Ball", {-19.0f + 2.0f * i, 0.6f, -19.0f + 2.0f * k}));
    r.Start();
    r.Steps(100);
    for (const RigidBody* b : balls) ASSERT_NEAR(b->node().position().y, 0.5f, 0.02f);
}

TEST(PhysicsWorldTest, FastThinBodiesDoNotTunnelThroughThinWalls) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    SceneNode& wall = r.s->CreateNode("Wall");
    wall.SetPosition({7.5f, 0, 0});  // between two steps
    wall.AddComponent<BoxCollider>().size = {0.05f, 10, 10};
    SceneNode& plate = r.s->CreateNode("Plate");
    auto& rb = plate.AddComponent<RigidBody>();
    plate.AddComponent<BoxCollider>().size = {0.02f, 1, 1};  // 2 cm thick at 250 m/s: 5 m a step
    SceneNode& part = r.s->CreateNode("Part", &plate);       // and a compound of two colliders
    part.SetLocalPosition({0, 0.6f, 0});
    part.AddComponent<BoxCollider>().size = {0.02f, 0.2f, 0.2f};
    rb.SetVelocity({250, 0, 0});
    r.Start();
    r.Steps(10);
    EXPECT_LT(plate.position().x, 7.5f);
}

TEST(PhysicsWorldTest, LayersSwitchedOffPassThroughEachOther) {
    Rig r;
    r.Ground().SetLayer(8);
    RigidBody& on9 = r.Ball("On9", {-2, 2, 0}, 9);
    RigidBody& on10 = r.Ball("On10", {2, 2, 0}, 10);
    PhysicsWorld& world = PhysicsWorld::Of(*r.s);
    world.IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(8, 10));
    r.Start();
    r.Steps(100);
    EXPECT_LT(on9.position().y, -5.0f);           // fell through the ground
    EXPECT_NEAR(0.5f, on10.position().y, 0.02f);  // rests on it
    // Switching a touching pair off drops the contact at once.
    world.IgnoreLayerCollision(10, 8);
    r.Steps(25);
    EXPECT_LT(on10.position().y, -0.5f);
    // Rays obey a layer mask.
    PhysicsWorld::RaycastHit hit;
    EXPECT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ("Ground", hit.node->name());
    EXPECT_NEAR(10.0f, hit.distance, 1e-4f);
    test::ExpectNear({0, 1, 0}, hit.normal, 1e-5f);
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit, ~(1u << 8)));
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100, hit, world.CollisionMask(9)));
}

TEST(PhysicsWorldTest, WithinALayerBodiesCollideByDefault) {
    Rig r;
    RigidBody& a = r.Ball("A", {0, 0, 0}, 8);
    RigidBody& b = r.Ball("B", {3, 0, 0}, 8);
    r.s->sceneSettings().gravity = Vec3{};
    a.SetVelocity({2, 0, 0});
    r.Start();
    r.Steps(100);
    EXPECT_LT(a.position().x, b.position().x - 0.99f);
    EXPECT_GT(b.velocity().x, 0.5f);
}

TEST(PhysicsWorldTest, TriggerReportsEachEntryOnce) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    SceneNode& zone = r.s->CreateNode("Zone");
    auto& trigger = zone.AddComponent<SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 1.0f;
    auto& counter = zone.AddComponent<ZoneCounter>();
    // A ball of 0.5 m passing 1.2 m off the centre: the bounding boxes meet at x = -1.5, the
    // shapes only at x = -0.9.
    RigidBody& ball = r.Ball("Ball", {-4, 1.2f, 0});
    SceneNode& post = r.s->CreateNode("Post");  // a static collider inside never counts
    post.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    ball.SetVelocity({2, 0, 0});
    r.Start();
    r.Steps(76);  // x = -0.96
    EXPECT_EQ(0, counter.entries);
    r.Steps(4);  // x = -0.8
    EXPECT_EQ(1, counter.entries);
    r.Steps(100);  // through and out the other side: still one
    EXPECT_EQ(1, counter.entries);
    ball.SetVelocity({-2, 0, 0});  // and back in again: a second entry
    r.Steps(100);
    EXPECT_EQ(2, counter.entries);
    EXPECT_EQ((std::vector<std::string>{"Ball", "Ball"}), counter.who);
    // The ball passed through: a trigger never pushes.
    EXPECT_NEAR(-2.0f, ball.velocity().x, 1e-4f);
}

}  // namespace
}  // namespace aloft
