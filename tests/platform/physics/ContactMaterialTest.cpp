#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kStep = 0.02f;

std::string Num(float v) {
    return std::to_string(v);
}

// A 1 kg sled (a 0.4 m box, and `upper` a second box above it that never touches) on ground
// tilted 20 degrees; how far it goes in 3 s from rest.
float SledTravel(const std::string& ground, const std::string& runner, const std::string& upper) {
    test::SceneFixture f;
    f.LoadText(R"({"settings": {"fixedStep": 0.02, "gravity": [0, -9.81, 0]}, "objects": [
        {"name": "Ground", "rotation": [-20, 0, 0], "components": [{"type": "PlaneCollider")" +
               ground + R"(}]},
        {"name": "Sled", "rotation": [-20, 0, 0], "position": [0, 0.05, 0], "components": [
          {"type": "RigidBody", "mass": 1},
          {"type": "BoxCollider", "size": [0.4, 0.1, 0.4])" +
               runner + R"(},
          {"type": "BoxCollider", "size": [0.2, 0.1, 0.2], "center": [0, 0.2, 0])" +
               upper + R"(}]}]})");
    f.Start();
    SceneNode* sled = f.scene().Find("Sled");
    f.Frames(10, kStep);  // settles onto the slope
    const Vec3 start = sled->position();
    f.Frames(150, kStep);
    return (sled->position() - start).Length();
}

// The grip of a contact is the product of the two colliders' frictions, each collider of a body
// keeping its own: tan 20 degrees = 0.364 is what holds the sled.
TEST(ContactMaterialTest, EachColliderGripsWithItsOwnFriction) {
    struct Case {
        const char* what;
        std::string ground, runner, upper;
        bool holds;
    };
    const Case cases[] = {
        {"two defaults, 0.25", "", "", "", false},
        {"a 0.8 runner on default ground, 0.4", "", R"(, "friction": 0.8)", "", true},
        {"a default runner on grass, 0.5", R"(, "surface": "grass")", "", "", true},
        {"a 0.3 runner on grass, 0.3", R"(, "surface": "grass")", R"(, "friction": 0.3)", "",
         false},
        {"a slippery runner under a grippy box that never touches", "", R"(, "friction": 0)",
         R"(, "friction": 10)", false},
        {"a grippy runner under a slippery box", "", R"(, "friction": 0.9)", R"(, "friction": 0)",
         true},
    };
    for (const Case& c : cases) {
        const float travel = SledTravel(c.ground, c.runner, c.upper);
        if (c.holds)
            EXPECT_LT(travel, 0.02f) << c.what;
        else
            EXPECT_GT(travel, 1.0f) << c.what;
    }
}

// Dropped 1 m onto the ground, a ball bounces with the product of the restitutions (0.8 x 0.8:
// 0.64 of its speed, 0.41 m up) and not at all by default.
TEST(ContactMaterialTest, RestitutionIsTheProductOfBothSurfaces) {
    for (float r : {0.0f, 0.8f}) {
        test::SceneFixture f;
        f.LoadText(R"({"settings": {"fixedStep": 0.005, "gravity": [0, -9.81, 0]}, "objects": [
            {"name": "Ground", "components": [{"type": "PlaneCollider", "restitution": )" +
                   Num(r) + R"(}]},
            {"name": "Ball", "position": [0, 1.1, 0], "components": [
              {"type": "RigidBody", "mass": 1},
              {"type": "SphereCollider", "radius": 0.1, "restitution": )" +
                   Num(r) + R"(}]}]})");
        f.Start();
        SceneNode* ball = f.scene().Find("Ball");
        f.Frames(100, 0.005f);  // falls and bounces
        float top = 0.0f;
        for (int i = 0; i < 200; ++i) {
            f.Frames(1, 0.005f);
            top = std::max(top, ball->position().y - 0.1f);
        }
        EXPECT_NEAR(r * r * r * r * 1.0f, top, 0.08f) << "restitution " << r;
    }
}

// A collider with a contact stiffness gives like a spring: a 1 kg ball on a 1000 N/m tyre sits
// 9.81 mm lower than a rigid one.
TEST(ContactMaterialTest, AStiffContactSinksByItsLoadOverItsStiffness) {
    auto rest = [](const std::string& tyre) {
        test::SceneFixture f;
        f.LoadText(R"({"settings": {"fixedStep": 0.02, "gravity": [0, -9.81, 0]}, "objects": [
            {"name": "Ground", "components": [{"type": "PlaneCollider"}]},
            {"name": "Ball", "position": [0, 0.1, 0], "components": [
              {"type": "RigidBody", "mass": 1},
              {"type": "SphereCollider", "radius": 0.1)" +
                   tyre + R"(}]}]})");
        f.Start();
        f.Frames(200, kStep);
        return f.scene().Find("Ball")->position().y;
    };
    const float rigid = rest(""),
                soft = rest(R"(, "contactStiffness": 1000, "contactDamping": 20)");
    EXPECT_NEAR(0.00981f, rigid - soft, 0.002f);
}

// A named surface sets the fields when the collider loads; an unknown name leaves them.
TEST(ContactMaterialTest, NamedSurfacesSetTheFields) {
    test::SceneFixture f;
    f.LoadText(R"({"objects": [
        {"name": "Runway", "components": [{"type": "BoxCollider", "surface": "tarmac"}]},
        {"name": "Tyre", "components": [{"type": "BoxCollider", "surface": "tyre"}]},
        {"name": "Odd", "components": [{"type": "BoxCollider", "surface": "ice",
                                        "friction": 0.05}]}]})");
    f.Start();
    const BoxCollider* runway = f.scene().Find("Runway")->GetComponent<BoxCollider>();
    const BoxCollider* tyre = f.scene().Find("Tyre")->GetComponent<BoxCollider>();
    const BoxCollider* odd = f.scene().Find("Odd")->GetComponent<BoxCollider>();
    EXPECT_FLOAT_EQ(0.9f, runway->friction);
    EXPECT_FLOAT_EQ(0.0f, runway->contactStiffness);
    EXPECT_FLOAT_EQ(1.0f, tyre->friction);
    EXPECT_FLOAT_EQ(1500.0f, tyre->contactStiffness);
    EXPECT_FLOAT_EQ(0.05f, odd->friction);
}

}  // namespace
}  // namespace aloft
