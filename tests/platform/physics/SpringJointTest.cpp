#include "platform/physics/SpringJoint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct Rig : test::SceneFixture {
    Scene* s = &NewScene();
    RigidBody& Ball(const char* name, Vec3 at, float mass) {
        SceneNode& n = s->CreateNode(name);
        n.SetPosition(at);
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetMass(mass);
        n.AddComponent<SphereCollider>().radius = 0.1f;
        return rb;
    }
    void Steps(int n) { Frames(n, 0.02f); }
};

TEST(SpringJointTest, SlackInsideItsRangeAndPullingOutside) {
    struct Case {
        float start;   // distance from the world anchor, metres
        float lo, hi;  // where it ends up
    };
    const Case cases[] = {{1.5f, 1.5f, 1.5f}, {3.0f, 0.95f, 2.05f}, {0.5f, 0.95f, 2.05f}};
    for (const Case& c : cases) {
        Rig r;
        r.s->sceneSettings().gravity = Vec3{};
        RigidBody& ball = r.Ball("Ball", {c.start, 0, 0}, 1.0f);
        auto& spring = ball.node().AddComponent<SpringJoint>();
        spring.autoConfigureConnectedAnchor = false;
        spring.connectedAnchor = Vec3{};  // the world origin
        spring.spring = 200.0f;
        spring.damper = 20.0f;
        spring.minDistance = 1.0f;
        spring.maxDistance = 2.0f;
        r.Start();
        r.Steps(1);
        if (c.start == 1.5f) {
            EXPECT_EQ(0.0f, spring.currentForce());
        } else if (c.start == 3.0f) {
            EXPECT_GT(spring.currentForce(), 0.0f);  // pulls in
        } else {
            EXPECT_LT(spring.currentForce(), 0.0f);  // pushes out
        }
        r.Steps(300);
        EXPECT_GE(ball.node().position().x, c.lo) << c.start;
        EXPECT_LE(ball.node().position().x, c.hi) << c.start;
        EXPECT_NEAR(ball.node().position().x, spring.currentDistance(), 1e-4f);
    }
}

// Ten 1.8 kg segments of 1 m joined end to end by springs of 10000 N/m and 100 N·s/m, the top
// one hung from the world: the rope settles, each joint stretched by the weight below it.
TEST(SpringJointTest, HangingRopeOfStiffSpringsSettles) {
    Rig r;
    std::vector<RigidBody*> segs;
    for (int i = 0; i < 10; ++i) {
        SceneNode& n = r.s->CreateNode("Seg_" + std::to_string(i));
        n.SetPosition({0, -0.5f - static_cast<float>(i), 0});
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetMass(1.8f);
        rb.SetDrag(0.3f);
        auto& cap = n.AddComponent<CapsuleCollider>();
        cap.radius = 0.025f;
        cap.height = 1.0f;
        segs.push_back(&rb);
    }
    for (int i = 0; i < 10; ++i) {
        auto& j = segs[i]->node().AddComponent<SpringJoint>();
        j.anchor = {0, 0.5f, 0};  // the top end: to the segment above, or the world
        j.connectedBody = i > 0 ? segs[i - 1] : nullptr;
        j.spring = 10000.0f;
        j.damper = 100.0f;
    }
    segs[4]->SetVelocity({3, 0, 0});  // a kick
    r.Start();
    r.Steps(1500);
    float stretch = 0;
    for (int i = 0; i < 10; ++i) stretch += static_cast<float>(10 - i) * 1.8f * 9.81f / 10000.0f;
    const Vec3 bottom = segs[9]->node().TransformPoint({0, -0.5f, 0});
    EXPECT_NEAR(-10.0f - stretch, bottom.y, 0.005f);
    EXPECT_NEAR(0.0f, bottom.x, 0.05f);  // it may fall asleep a little off plumb
    for (RigidBody* rb : segs) EXPECT_LT(rb->velocity().Length(), 0.02f);
}

// A winch line: 500000 N/m, damper 5, whose length is reeled in while a load hangs on it.
TEST(SpringJointTest, StiffWinchHoldsAndReelsIn) {
    Rig r;
    RigidBody& load = r.Ball("Load", {0, -3, 0}, 1.8f);
    auto& line = load.node().AddComponent<SpringJoint>();
    line.autoConfigureConnectedAnchor = false;
    line.connectedAnchor = Vec3{};
    line.spring = 500000.0f;
    line.damper = 5.0f;
    line.maxDistance = 3.0f;
    r.Start();
    r.Steps(100);
    EXPECT_NEAR(-3.0f, load.node().position().y, 0.001f);
    for (int i = 0; i <= 100; ++i) {  // reel in to 1 m over 2 s
        line.maxDistance = 3.0f - 2.0f * static_cast<float>(i) / 100.0f;
        r.Steps(1);
        ASSERT_TRUE(load.node().position().IsFinite());
        ASSERT_LT(std::fabs(load.node().position().y + line.maxDistance), 0.05f) << i;
    }
    r.Steps(100);
    EXPECT_NEAR(-1.0f, load.node().position().y, 0.001f);
    EXPECT_LT(load.velocity().Length(), 0.01f);
}

// A winch fixed far from the origin as a kinematic body: its line holds the load still from
// the first step (a kinematic body made away from the origin once moved, for Bullet, at the
// speed of the jump from the origin in its first step, and flung the load at 15 km/s).
TEST(SpringJointTest, KinematicWinchFarFromTheOriginHoldsFromTheStart) {
    Rig r;
    RigidBody& load = r.Ball("Load", {0, 0, 150}, 0.02f);
    load.SetUseGravity(false);
    SceneNode& winchNode = r.s->CreateNode("Winch");
    winchNode.SetPosition({0, 0, 300});
    auto& winch = winchNode.AddComponent<RigidBody>();
    winch.SetIsKinematic(true);
    auto& line = winchNode.AddComponent<SpringJoint>();
    line.connectedBody = &load;
    line.autoConfigureConnectedAnchor = false;
    line.connectedAnchor = Vec3{};
    line.spring = 500000.0f;
    line.damper = 5.0f;
    line.maxDistance = 149.99f;
    r.Start();
    float fastest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        r.Steps(1);
        fastest = std::max(fastest, load.velocity().Length());
    }
    EXPECT_LT(fastest, 1.0f);
    EXPECT_NEAR(150.0f, load.node().position().z, 1.0f);
}

TEST(SpringJointTest, ConnectedAnchorIsWhereTheAnchorLayWhenMade) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    RigidBody& a = r.Ball("A", {0, 0, 0}, 1.0f);
    RigidBody& b = r.Ball("B", {0, 0, -2}, 1.0f);
    b.node().SetEulerAngles({0, 90, 0});
    auto& j = a.node().AddComponent<SpringJoint>();
    j.connectedBody = &b;
    j.anchor = {0, 0, -1};
    r.Start();
    r.Steps(1);
    // The anchor lies at world (0, 0, -1): one metre in front of B, whose forward is +x.
    test::ExpectNear({-1, 0, 0}, j.connectedAnchor, 1e-5f);
    EXPECT_NEAR(0.0f, j.currentDistance(), 1e-5f);
}

}  // namespace
}  // namespace aloft
