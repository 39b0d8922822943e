#include "platform/physics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct Rig : test::SceneFixture {
    Scene* s = &NewScene();
    RigidBody& Body(const char* name, Vec3 at, Vec3 box, float mass, SceneNode* parent = nullptr) {
        SceneNode& n = s->CreateNode(name, parent);
        n.SetPosition(at);
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetMass(mass);
        n.AddComponent<BoxCollider>().size = box;
        return rb;
    }
    void Steps(int n) { Frames(n, 0.02f); }
};

// A light control surface hinged at its front edge behind a heavy wing, as the servos use it.
TEST(HingeJointTest, StiffSpringOnALightSurfaceReachesItsTargetAndHolds) {
    for (float mass : {0.05f, 0.2f}) {
        Rig r;
        RigidBody& wing = r.Body("Wing", {0, 10, 0}, {2, 0.05f, 0.3f}, 1.8f);
        RigidBody& flap = r.Body("Flap", {0, 10, -0.2f}, {0.6f, 0.01f, 0.1f}, mass, &wing.node());
        flap.SetMaxAngularVelocity(10000.0f);  // as the aerodynamics set it
        auto& hinge = flap.node().AddComponent<HingeJoint>();
        hinge.connectedBody = &wing;
        hinge.anchor = {0, 0, 0.05f};
        hinge.axis = Vec3::Right();
        hinge.useSpring = true;
        hinge.spring = {50000.0f, 0.2f, 15.0f};
        r.Start();
        r.Steps(5);
        EXPECT_NEAR(15.0f, hinge.angle(), 0.05f) << mass;
        float worst = 0;
        for (int i = 0; i < 250; ++i) {  // five seconds of falling, the spring holding
            r.Steps(1);
            worst = std::max(worst, std::fabs(hinge.angle() - 15.0f));
        }
        EXPECT_LT(worst, 0.05f) << mass;
        EXPECT_TRUE(flap.velocity().IsFinite());
        // Positive angles turn the surface the Quat::AngleAxis way about its axis.
        Quat relative = Quat::Inverse(wing.rotation()) * flap.rotation();
        EXPECT_LT(Quat::Angle(Quat::AngleAxis(15.0f, Vec3::Right()), relative), 0.2f) << mass;
        // A new target is followed at once, the other way too.
        hinge.spring.targetPosition = -20.0f;
        r.Steps(3);
        EXPECT_NEAR(-20.0f, hinge.angle(), 0.05f) << mass;
    }
}

TEST(HingeJointTest, SoftSpringOnAHeavyBodySwingsBackWithoutBlowingUp) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    RigidBody& door = r.Body("Door", {0.5f, 0, 0}, {1, 2, 0.05f}, 30.0f);
    auto& hinge = door.node().AddComponent<HingeJoint>();
    hinge.anchor = {-0.5f, 0, 0};
    hinge.axis = Vec3::Up();
    hinge.useSpring = true;
    hinge.spring = {20.0f, 5.0f, 60.0f};  // far too soft for the implicit stop: an explicit torque
    r.Start();
    r.Steps(1500);
    EXPECT_NEAR(60.0f, hinge.angle(), 1.0f);
}

TEST(HingeJointTest, MotorReachesItsSpeedWithTheAngleSign) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    RigidBody& wheel = r.Body("Wheel", {0, 1, 0}, {0.2f, 0.6f, 0.6f}, 2.0f);
    wheel.SetMaxAngularVelocity(100.0f);
    auto& hinge = wheel.node().AddComponent<HingeJoint>();
    hinge.axis = Vec3::Right();
    hinge.useMotor = true;
    hinge.motor = {360.0f, 5.0f, false};
    r.Start();
    r.Steps(100);
    EXPECT_NEAR(360.0f, hinge.velocity(), 1.0f);
    // Turning at +360 degrees per second about +x, in the Quat::AngleAxis sense.
    EXPECT_NEAR(2 * 3.14159265f, wheel.angularVelocity().x, 0.02f);
    float before = hinge.angle();
    r.Steps(5);  // 36 degrees more
    EXPECT_NEAR(36.0f, std::remainder(hinge.angle() - before, 360.0f), 0.5f);
    hinge.motor.targetVelocity = -90.0f;
    r.Steps(100);
    EXPECT_NEAR(-90.0f, hinge.velocity(), 1.0f);
}

// A body turning about an axis far from its centre of mass needs substeps to keep its speed.
TEST(HingeJointTest, OffCentreSpinKeepsItsSpeedThroughSubsteps) {
    Rig r;
    r.s->sceneSettings().gravity = Vec3{};
    RigidBody& arm = r.Body("Arm", {0, 0, -0.5f}, {0.1f, 0.1f, 0.1f}, 1.0f);
    arm.SetAngularDrag(0.0f);
    arm.SetMaxAngularVelocity(100.0f);
    auto& hinge = arm.node().AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 0.5f};
    hinge.axis = Vec3::Right();
    r.Start();
    r.Steps(1);
    arm.SetAngularVelocity({10, 0, 0});
    arm.SetVelocity(Vec3::Cross({10, 0, 0}, {0, 0, -0.5f}));
    r.Steps(100);
    EXPECT_GT(PhysicsWorld::Of(*r.s).lastSubsteps(), 1);
    EXPECT_GT(std::fabs(hinge.velocity()), 0.97f * 573.0f);  // 10 rad/s kept within 3% over 2 s
}

TEST(HingeJointTest, LimitsStopTheSwing) {
    Rig r;
    RigidBody& bar = r.Body("Bar", {0, 0, -0.5f}, {0.05f, 0.05f, 1}, 1.0f);
    auto& hinge = bar.node().AddComponent<HingeJoint>();
    hinge.anchor = {0, 0, 0.5f};
    hinge.axis = Vec3::Right();
    hinge.useLimits = true;
    hinge.limits = {-10.0f, 30.0f};
    r.Start();
    r.Steps(200);  // gravity swings the bar down: a negative turn about +x takes -z to -y
    EXPECT_NEAR(-10.0f, hinge.angle(), 1.5f);
}

}  // namespace
}  // namespace aloft
