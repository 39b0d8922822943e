#include "platform/physics/FixedJoint.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Two 0.3 kg wings welded to a 1.8 kg fuselage, each lifted by 100 N behind the centre of
// mass, so that the craft climbs and pitches over at once.
TEST(FixedJointTest, LightPartsUnderLoadDoNotFlex) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& body = s.CreateNode("Fuselage");
    body.SetPosition({0, 50, 0});
    auto& craft = body.AddComponent<RigidBody>();
    craft.SetMass(1.8f);
    body.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 1.2f};
    RigidBody* wings[2];
    for (int side = 0; side < 2; ++side) {
        SceneNode& wing = s.CreateNode(side ? "Right" : "Left", &body);
        wing.SetLocalPosition({side ? 0.9f : -0.9f, 0, 0.1f});
        wings[side] = &wing.AddComponent<RigidBody>();
        wings[side]->SetMass(0.3f);
        wing.AddComponent<BoxCollider>().size = {1.6f, 0.02f, 0.3f};
        wing.AddComponent<FixedJoint>().connectedBody = &craft;
    }
    f.Start();
    for (int i = 0; i < 50; ++i) {
        for (RigidBody* w : wings) w->AddForce({0, 100, 0});
        f.Frames(1, 0.02f);
    }
    EXPECT_GT(body.position().y, 60.0f);  // the whole craft is lifted hard
    EXPECT_GT(craft.angularVelocity().Length(), 3.0f);
    for (int side = 0; side < 2; ++side) {
        const SceneNode& wing = wings[side]->node();
        EXPECT_NEAR(0.0f, Vec3::Distance(wing.localPosition(), {side ? 0.9f : -0.9f, 0, 0.1f}),
                    5e-4f);
        EXPECT_LT(Quat::Angle(Quat::Identity(), wing.localRotation()), 0.1f);
    }
}

// A 1 kg and a 3 kg cube 3 m apart, welded, without gravity: together they are one body with
// its centre of mass at x = 2.25 and 7.42 kg·m² about z there (each cube m/6, plus m·d²).
struct WeldedPair : test::SceneFixture {
    Scene* s = nullptr;
    RigidBody* light = nullptr;
    RigidBody* heavy = nullptr;
    FixedJoint* weld = nullptr;
    WeldedPair() {
        s = &NewScene();
        s->sceneSettings().gravity = Vec3{};
        light = &Cube("Light", 0.0f, 1.0f);
        heavy = &Cube("Heavy", 3.0f, 3.0f);
        weld = &heavy->node().AddComponent<FixedJoint>();
        weld->connectedBody = light;
        Start();
        Frames(1, 0.02f);
    }
    RigidBody& Cube(const char* name, float x, float mass) {
        SceneNode& n = s->CreateNode(name);
        n.SetPosition({x, 50, 0});
        n.AddComponent<BoxCollider>().size = {1, 1, 1};
        RigidBody& rb = n.AddComponent<RigidBody>();
        rb.SetMass(mass);
        rb.SetAngularDrag(0.0f);
        return rb;
    }
};

TEST(FixedJointTest, WeldedBodiesMoveAsOneWithTheirCombinedMassAndInertia) {
    WeldedPair p;
    // Through the combined centre of mass: both accelerate at F / 4 kg and nothing turns.
    p.heavy->AddForceAtPosition({0, 40, 0}, {2.25f, 50, 0});
    p.Frames(1, 0.02f);
    EXPECT_NEAR(0.2f, p.light->velocity().y, 1e-4f);
    EXPECT_NEAR(0.2f, p.heavy->velocity().y, 1e-4f);
    EXPECT_NEAR(0.0f, p.heavy->angularVelocity().Length(), 1e-4f);
    // A central force on one part turns the whole about the combined centre: 22.5 N·m.
    p.light->AddForce({0, 10, 0});
    p.Frames(1, 0.02f);
    EXPECT_NEAR(22.5f / 7.4167f * 0.02f, p.light->angularVelocity().Length(), 2e-4f);
    EXPECT_NEAR(p.light->angularVelocity().z, p.heavy->angularVelocity().z, 1e-6f);
    // Each reads the velocity of its own centre of mass.
    const Vec3 w = p.heavy->angularVelocity();
    const Vec3 gap = p.heavy->worldCenterOfMass() - p.light->worldCenterOfMass();
    EXPECT_NEAR(0.0f,
                Vec3::Distance(p.heavy->velocity() - p.light->velocity(), Vec3::Cross(w, gap)),
                1e-4f);
    EXPECT_NEAR(3.0f, gap.Length(), 1e-4f);
    // A ray names the part it strikes, not the assembly.
    for (RigidBody* part : {p.light, p.heavy}) {
        PhysicsWorld::RaycastHit hit;
        const Vec3 above = part->worldCenterOfMass() + Vec3{0, 5, 0};
        ASSERT_TRUE(PhysicsWorld::Of(*p.s).Raycast(above, {0, -1, 0}, 10, hit));
        EXPECT_EQ(part, hit.body);
        EXPECT_EQ(&part->node(), hit.node);
    }
}

// Two 1 kg cubes 2 m apart along x, welded: the first in scene order is the assembly's host,
// the second a member of it. About y through their middle I = 2 (1/6 + 1 · 1²) = 7/3 kg·m².
struct EqualPair : test::SceneFixture {
    Scene* s = nullptr;
    RigidBody* host = nullptr;
    RigidBody* member = nullptr;
    explicit EqualPair(Vec3 gravity) {
        s = &NewScene();
        s->sceneSettings().gravity = gravity;
        host = &Cube("Host", 0.0f);
        member = &Cube("Member", 2.0f);
        member->node().AddComponent<FixedJoint>().connectedBody = host;
    }
    RigidBody& Cube(const char* name, float x) {
        SceneNode& n = s->CreateNode(name);
        n.SetPosition({x, 50, 0});
        n.AddComponent<BoxCollider>().size = {1, 1, 1};
        RigidBody& rb = n.AddComponent<RigidBody>();
        rb.SetAngularDrag(0.0f);
        return rb;
    }
};

// The member's drag (1/s) slows its own half only, as if a wind from ahead held that end: at
// 10 m/s one 0.02 s step takes 10 · 0.02 / 1.02 = 0.1961 N·s from it, 1 m from the centre of
// mass. The whole slows by 0.0980 m/s and turns at 0.1961 / (7/3) = 0.0840 rad/s, the
// draggy end falling behind: the host's centre then moves at 9.9020 + 0.0840, the member's
// at 9.9020 - 0.0840, as one body of the same two shapes would.
TEST(FixedJointTest, AWeldedMembersDragTurnsTheAssemblyIntoTheWind) {
    EqualPair p(Vec3{});
    p.member->SetDrag(1.0f);
    for (RigidBody* rb : {p.host, p.member}) rb->SetVelocity({0, 0, 10});
    p.Start();
    p.Frames(1, 0.02f);
    EXPECT_NEAR(9.9860f, p.host->velocity().z, 2e-4f);
    EXPECT_NEAR(9.8179f, p.member->velocity().z, 2e-4f);
    EXPECT_NEAR(0.0840f, p.host->angularVelocity().Length(), 2e-4f);
    p.Frames(50, 0.02f);
    EXPECT_LT(p.member->node().position().z, p.host->node().position().z - 0.1f);
}

// Gravity off on either half of an equal pair: the pair falls at g/2, 4.905 m/s after 1 s.
TEST(FixedJointTest, AWeldedPartWithoutGravityHalvesThePairsFall) {
    for (bool offOnMember : {true, false}) {
        SCOPED_TRACE(offOnMember ? "member" : "host");
        EqualPair p({0, -9.81f, 0});
        (offOnMember ? p.member : p.host)->SetUseGravity(false);
        p.Start();
        p.Frames(50, 0.02f);
        EXPECT_NEAR(-4.905f, p.host->velocity().y, 1e-3f);
        EXPECT_NEAR(-4.905f, p.member->velocity().y, 1e-3f);
    }
}

TEST(FixedJointTest, ALetGoWeldSplitsTheBodyAndEachPartKeepsItsVelocity) {
    WeldedPair p;
    p.light->SetAngularVelocity({0, 0, 2});
    p.Frames(5, 0.02f);
    const Vec3 before = p.heavy->velocity();
    p.weld->SetEnabled(false);
    p.Frames(1, 0.02f);
    EXPECT_NEAR(0.0f, Vec3::Distance(before, p.heavy->velocity()), 0.05f);
    EXPECT_GT(p.heavy->velocity().Length(), 1.0f);
    p.Frames(50, 0.02f);
    // Apart, each flies straight on at its own velocity: the gap grows.
    EXPECT_GT(Vec3::Distance(p.light->node().position(), p.heavy->node().position()), 3.5f);
    // Welded again where they are now, they turn as one once more.
    p.weld->SetEnabled(true);
    p.Frames(1, 0.02f);
    const float gap = Vec3::Distance(p.light->node().position(), p.heavy->node().position());
    p.Frames(20, 0.02f);
    EXPECT_NEAR(gap, Vec3::Distance(p.light->node().position(), p.heavy->node().position()), 1e-3f);
    // A part destroyed leaves the rest flying on with its own velocity.
    const Vec3 light = p.light->velocity();
    p.s->Destroy(p.heavy->node());
    p.Frames(2, 0.02f);
    EXPECT_NEAR(0.0f, Vec3::Distance(light, p.light->velocity()), 0.05f);
    EXPECT_TRUE(p.light->node().position().IsFinite());
}

TEST(FixedJointTest, AWeldToAKinematicBodyHoldsAsAConstraint) {
    WeldedPair p;
    p.light->SetIsKinematic(true);
    p.Frames(1, 0.02f);
    for (int i = 1; i <= 50; ++i) {
        p.light->node().SetPosition({0, 50 + 0.01f * static_cast<float>(i), 0});
        p.Frames(1, 0.02f);
    }
    EXPECT_NEAR(3.0f, Vec3::Distance(p.light->node().position(), p.heavy->node().position()),
                5e-3f);
    EXPECT_NEAR(50.5f, p.heavy->node().position().y, 0.02f);  // a step behind at most
}

}  // namespace
}  // namespace aloft
