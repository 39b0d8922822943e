#include "platform/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SpringJoint.h"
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

// A 10 g plate, still, in a 10 m/s flow, given one step (0.02 s) of an air force far beyond
// what it can take: unbounded, the force would change its velocity by 200 m/s.
TEST(RigidBodyTest, AirForcesCannotReverseTheFlowOrMakeEnergyInOneStep) {
    struct Case {
        const char* name;
        Vec3 wind;      // m/s
        Vec3 force;     // N, at the centre of mass
        Vec3 expected;  // m/s after the step
    };
    const Case cases[] = {
        // Drag alone: the plate is carried up to the wind's speed and no further (each point's
        // change at most its speed through the air: 10 of the 200).
        {"drag", {0, 0, 10}, {0, 0, 100}, {0, 0, 10}},
        // Lift with a little drag: scaled so that the work (-0.2 N·s · 10 m/s) pays for the
        // explicit step's own gain (0.2 · 20 + 0.02 · 2 = 4.04): s = 2 · 0.2 / 4.04 = 0.099,
        // leaving the speed through the air at 10.
        {"lift", {0, 0, -10}, {0, 10, -1}, {0, 20 * 0.09901f, -2 * 0.09901f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Space w;
        RigidBody& plate = w.Body({0, 0, 0}, {1, 0.01f, 1}, 0.01f);
        w.Start();
        w.Steps(1);
        plate.AddFlowForceAtPosition(c.force, plate.worldCenterOfMass(), c.wind);
        w.Steps(1);
        const Vec3 before = -c.wind, after = plate.velocity() - c.wind;  // through the air
        EXPECT_GE(Vec3::Dot(after, before), 0.0f) << "the flow reversed";
        EXPECT_LE(after.SqrLength(), before.SqrLength() * (1 + 1e-5f)) << "energy from nowhere";
        ExpectNear(c.expected, plate.velocity(), 2e-3f);
    }
}

// Asks nothing of the air: notes, before each later substep, how a watched body moves.
class SubstepProbe : public FlowSource {
public:
    explicit SubstepProbe(const RigidBody& watched) : watched_(&watched) {}
    bool FlowForceNow(const BodyMotion&, Vec3&, Vec3&) override {
        velocities.push_back(watched_->velocity());
        spins.push_back(watched_->angularVelocity());
        return false;
    }
    std::vector<Vec3> velocities, spins;

private:
    const RigidBody* watched_;
};

// A kinematic body moved by its node 1 m along x and turned 0.2 rad about y during a step that
// a 100 m/s body splits into 10 substeps: in every substep it moves a tenth of the way, at
// 50 m/s and 10 rad/s (not all at once in the first and then standing still). A body at rest
// far away steps once, before them, and the kinematic body makes its move in both.
TEST(RigidBodyTest, KinematicMotionIsSpreadOverTheSubsteps) {
    Space w;
    RigidBody& mover = w.Body({0, 0, 0});
    mover.SetIsKinematic(true);
    RigidBody& fast = w.Body({0, 100, 0});
    fast.SetVelocity({100, 0, 0});
    w.Body({0, -100, 0});
    w.Start();
    w.Steps(1);
    SubstepProbe probe(mover);
    fast.AddFlowForceAtPosition({}, fast.worldCenterOfMass(), {}, &probe);
    mover.node().SetPositionAndRotation({1, 0, 0}, Quat::AngleAxis(0.2f * 57.29578f, Vec3::Up()));
    w.Steps(1);
    EXPECT_EQ(10, PhysicsWorld::Of(*w.s).lastSubsteps());
    ASSERT_EQ(9u, probe.velocities.size());  // asked before substeps 2 to 10
    for (size_t i = 0; i < probe.velocities.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ExpectNear({50, 0, 0}, probe.velocities[i], 1e-2f);
        EXPECT_NEAR(10.0f, probe.spins[i].Length(), 1e-2f);
    }
    ExpectNear({1, 0, 0}, mover.position(), 1e-5f);
}

// A body at rest takes the substeps of a 100 m/s body (10 in a step) when it is tied to it or
// may meet it within the step, and none when it is far away: its probe is asked before each
// later substep that it takes.
TEST(RigidBodyTest, WhatTouchesAFastBodyTakesItsSubstepsAndNothingElse) {
    struct Case {
        const char* name;
        Vec3 partnerAt;
        bool tied;
        size_t asked;  // in the first step
    };
    const Case cases[] = {
        {"tied by a spring", {-3, 0, 0}, true, 9},
        {"1.5 m ahead, reached within the step", {2.5f, 0, 0}, false, 9},
        {"100 m away", {0, 100, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Space w;
        RigidBody& fast = w.Body({0, 0, 0});
        RigidBody& partner = w.Body(c.partnerAt);
        if (c.tied) {
            auto& spring = partner.node().AddComponent<SpringJoint>();
            spring.connectedBody = &fast;
            spring.spring = 10000.0f;
            spring.damper = 100.0f;
            spring.maxDistance = 3.0f;
        }
        w.Start();
        fast.SetVelocity({100, 0, 0});
        SubstepProbe fastProbe(fast), partnerProbe(partner);
        fast.AddFlowForceAtPosition({}, fast.worldCenterOfMass(), {}, &fastProbe);
        partner.AddFlowForceAtPosition({}, partner.worldCenterOfMass(), {}, &partnerProbe);
        w.Steps(1);
        EXPECT_EQ(9u, fastProbe.velocities.size());
        EXPECT_EQ(c.asked, partnerProbe.velocities.size());
        w.Steps(5);
        // Momentum is shared, not bounced off a partner that sat the substeps out as a wall.
        ExpectNear({100, 0, 0}, fast.velocity() + partner.velocity(), 0.5f);
        if (c.asked > 0) {
            EXPECT_GT(partner.velocity().x, 20.0f);
        }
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
