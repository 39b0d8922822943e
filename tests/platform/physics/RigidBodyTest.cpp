#include "platform/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::ExpectNear;

// A scene with no gravity, stepped one fixed step (0.02 s) per frame.
struct Space : test::SceneFixture {
    Scene* s = nullptr;
    Space() {
        s = &NewScene();
        s->sceneSettings().gravity = Vec3{};
    }
    RigidBody& Body(Vec3 at, Vec3 box = Vec3::One(), float mass = 1.0f) {
        SceneNode& n = s->CreateNode("Body" + std::to_string(s->nodeCount()));
        n.SetPosition(at);
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetMass(mass);
        rb.SetAngularDrag(0.0f);
        n.AddComponent<BoxCollider>().size = box;
        return rb;
    }
    void Steps(int n) { Frames(n, 0.02f); }
};

TEST(RigidBodyTest, CentreOfMassComesFromCollidersUntilSetThenStays) {
    Space w;
    RigidBody& rb = w.Body({0, 0, 0});
    SceneNode& child = w.s->CreateNode("Extra", &rb.node());
    child.SetLocalPosition({2, 0, 0});
    child.AddComponent<BoxCollider>();  // a second unit box: the centroid moves to x = 1
    w.Start();
    w.Steps(1);
    ExpectNear({1, 0, 0}, rb.centerOfMass());
    EXPECT_FALSE(rb.centerOfMassSet());

    rb.SetCenterOfMass({0, -0.2f, 0});
    child.AddComponent<SphereCollider>().radius = 3.0f;  // colliders change, the set point stays
    w.Steps(2);
    ExpectNear({0, -0.2f, 0}, rb.centerOfMass());
    ExpectNear(rb.node().TransformPoint({0, -0.2f, 0}), rb.worldCenterOfMass(), 1e-4f);

    // A body spun about its set centre of mass keeps that point still.
    rb.SetAngularVelocity({0, 0, 3});
    Vec3 before = rb.worldCenterOfMass();
    w.Steps(20);
    ExpectNear(before, rb.worldCenterOfMass(), 1e-3f);
    EXPECT_GT(Quat::Angle(Quat::Identity(), rb.rotation()), 30.0f);
}

TEST(RigidBodyTest, SpinIsLimitedAfterTheSolver) {
    Space w;
    RigidBody& rb = w.Body({0, 0, 0});
    rb.SetMaxAngularVelocity(5.0f);
    w.Start();
    for (int i = 0; i < 20; ++i) {
        rb.AddTorque({0, 1000, 0});
        w.Steps(1);
    }
    EXPECT_NEAR(5.0f, rb.angularVelocity().Length(), 1e-3f);
}

TEST(RigidBodyTest, ForceAtAPointTurnsAboutTheCentreOfMass) {
    Space w;
    // A 2 kg, 2 x 2 x 2 box: I = m (b² + c²) / 12 = 4/3 about every axis.
    RigidBody& rb = w.Body({0, 0, 0}, {2, 2, 2}, 2.0f);
    w.Start();
    w.Steps(1);
    // 10 N along +z at (1, 0, 0): torque r x F = (0, -10, 0), and the body is pushed along z.
    rb.AddForceAtPosition({0, 0, 10}, {1, 0, 0});
    w.Steps(1);
    ExpectNear({0, 0, 10 * 0.02f / 2.0f}, rb.velocity(), 1e-5f);
    ExpectNear({0, -10 * 0.02f / (4.0f / 3.0f), 0}, rb.angularVelocity(), 1e-4f);
    // The material at a point moves with the spin.
    Vec3 p{0, 0, 1};
    ExpectNear(rb.velocity() + Vec3::Cross(rb.angularVelocity(), p - rb.worldCenterOfMass()),
               rb.GetPointVelocity(p), 1e-6f);
}

TEST(RigidBodyTest, ForceModes) {
    struct Case {
        RigidBody::ForceMode mode;
        float expectedSpeed;  // after one 0.02 s step of a 4 kg body given 8 (N, N·s, m/s, m/s²)
    };
    const Case cases[] = {{RigidBody::ForceMode::Force, 8 * 0.02f / 4},
                          {RigidBody::ForceMode::Impulse, 8.0f / 4},
                          {RigidBody::ForceMode::VelocityChange, 8.0f},
                          {RigidBody::ForceMode::Acceleration, 8 * 0.02f}};
    for (const Case& c : cases) {
        Space w;
        RigidBody& rb = w.Body({0, 0, 0}, Vec3::One(), 4.0f);
        w.Start();
        rb.AddForce({8, 0, 0}, c.mode);
        w.Steps(1);
        EXPECT_NEAR(c.expectedSpeed, rb.velocity().x, 1e-5f) << static_cast<int>(c.mode);
        // A force lasts one step only.
        w.Steps(1);
        EXPECT_NEAR(c.expectedSpeed, rb.velocity().x, 1e-5f) << static_cast<int>(c.mode);
    }
}

TEST(RigidBodyTest, MovingTheNodeCarriesTheBodyAndKeepsItsVelocity) {
    Space w;
    RigidBody& rb = w.Body({0, 0, 0});
    rb.SetVelocity({1, 0, 0});
    w.Start();
    w.Steps(5);
    EXPECT_NEAR(0.1f, rb.node().position().x, 1e-5f);
    // A root above the body shifts the world (the floating origin moves root nodes).
    SceneNode& root = w.s->CreateNode("Root");
    rb.node().SetParent(&root);
    root.SetPosition({-100, 0, 0});
    w.Steps(1);
    EXPECT_NEAR(-100 + 0.12f, rb.node().position().x, 1e-4f);
    ExpectNear({1, 0, 0}, rb.velocity(), 1e-6f);
    // Teleport through the body.
    rb.SetPosition({5, 5, 5});
    w.Steps(1);
    ExpectNear({5.02f, 5, 5}, rb.position(), 1e-5f);
}

TEST(RigidBodyTest, SleepThresholdDecidesWhenABodyFreezes) {
    Space w;
    w.s->sceneSettings().gravity = {0, -9.81f, 0};
    RigidBody& frozen = w.Body({0, 100, 0});
    frozen.SetSleepThreshold(std::numeric_limits<float>::max());  // a body far from the action
    RigidBody& falling = w.Body({5, 100, 0});
    falling.SetSleepThreshold(0.0f);
    w.Start();
    w.Steps(2);
    EXPECT_TRUE(frozen.IsSleeping());
    w.Steps(100);
    EXPECT_GT(frozen.position().y, 99.99f);  // stays where it fell asleep
    EXPECT_LT(falling.position().y, 90.0f);
    EXPECT_FALSE(falling.IsSleeping());
    frozen.SetSleepThreshold(0.005f);
    frozen.WakeUp();
    w.Steps(50);
    EXPECT_LT(frozen.position().y, 99.0f);
}

TEST(RigidBodyTest, BadValuesAreRefusedAndNothingGoesNaN) {
    Log::Capture log;
    Space w;
    w.s->sceneSettings().gravity = {0, -9.81f, 0};
    RigidBody& tiny = w.Body({0, 0, 0});
    tiny.SetMass(0.0f);  // clamped to the minimum, with a warning
    EXPECT_EQ(RigidBody::kMinMass, tiny.mass());
    tiny.SetMass(-3.0f);  // refused
    tiny.SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(RigidBody::kMinMass, tiny.mass());
    RigidBody& other = w.Body({3, 0, 0});
    w.Start();
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 50; ++i) {
        tiny.AddForce({3e38f, -3e38f, 3e38f});
        tiny.AddTorque({3e38f, 3e38f, 0});
        tiny.AddForce({nan, 0, 0});
        tiny.AddForce({0, inf, 0}, RigidBody::ForceMode::Impulse);
        tiny.AddForceAtPosition({1e30f, 0, 0}, {0, 1e30f, 0}, RigidBody::ForceMode::Impulse);
        other.SetVelocity({nan, 0, 0});
        other.SetAngularVelocity({0, inf, 0});
        other.SetPosition({nan, 0, 0});
        w.Steps(1);
        for (const RigidBody* rb : {&tiny, &other}) {
            ASSERT_TRUE(rb->node().position().IsFinite());
            ASSERT_TRUE(rb->velocity().IsFinite());
            ASSERT_TRUE(rb->angularVelocity().IsFinite());
            Quat q = rb->node().rotation();
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                        std::isfinite(q.w));
        }
    }
    EXPECT_LE(tiny.velocity().Length(), RigidBody::kMaxLinearSpeed * 1.001f);
    EXPECT_TRUE(log.Contains("mass"));
    EXPECT_TRUE(log.Contains("not a finite number"));
    EXPECT_TRUE(log.Contains("velocity must be finite"));
    EXPECT_TRUE(log.Contains("angularVelocity must be finite"));
    EXPECT_TRUE(log.Contains("position must be finite"));
    EXPECT_LT(log.count(), 12);  // one warning per kind and body, not one per call
}

}  // namespace
}  // namespace aloft
