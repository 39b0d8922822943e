#include "platform/physics/FixedJoint.h"

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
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

}  // namespace
}  // namespace aloft
