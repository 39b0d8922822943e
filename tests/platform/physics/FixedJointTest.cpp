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
