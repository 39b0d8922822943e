#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flight/FluidEffector3.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/SimplePropEngine.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct TemplateCase {
    const char* file;     // under assets/aircraft
    const char* root;     // the template's root name
    const char* watched;  // the part whose attitude is checked
    int effectors;
    float massMin, massMax;  // kg, all bodies
    float launch = 0.0f;     // m/s along +z given to every body; 0: the template's own
};

// Each aircraft template placed at 100 m over flat ground in still air, launched by its own
// template velocities. Five seconds is enough to show a bad balance (a dive or a tumble) or a
// joint that does not hold; how well it glides is not claimed here.
class AircraftTemplatesTest : public ::testing::Test {
protected:
    test::SceneFixture f;

    Scene& Load(const std::string& file, const std::string& root, float launch = 0.0f) {
        const std::string aircraft = R"({ "name": ")" + root + R"(", "template": "aircraft/)" +
                                     file + R"(", "position": [0, 100, 0] })";
        const std::string text = R"({
          "settings": { "fixedStep": 0.02, "gravity": [0, -9.81, 0] },
          "objects": [
            { "name": "Ground", "position": [0, -0.5, 0],
              "components": [ { "type": "BoxCollider", "size": [4000, 1, 4000] } ] },
            )" + aircraft + "] }";
        // A file name under assets/ so that the template path resolves.
        Scene& s = f.LoadText(text, std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/t.json");
        if (launch > 0.0f)
            for (RigidBody* rb : s.FindComponents<RigidBody>()) rb->SetVelocity({0, 0, launch});
        f.Start();
        return s;
    }
};

class AircraftTemplatesFlightTest : public AircraftTemplatesTest,
                                    public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(AircraftTemplatesFlightTest, FliesFiveSecondsUprightWithoutNaN) {
    const TemplateCase& c = GetParam();
    Scene& s = Load(c.file, c.root, c.launch);
    SceneNode* watched = s.FindPath(std::string(c.root) + "/" + c.watched);
    ASSERT_NE(nullptr, watched);
    EXPECT_EQ(static_cast<size_t>(c.effectors), s.FindComponents<FluidEffector3>().size());
    float mass = 0.0f;
    for (const RigidBody* rb : s.FindComponents<RigidBody>()) mass += rb->mass();
    EXPECT_GE(mass, c.massMin);
    EXPECT_LE(mass, c.massMax);

    for (int frame = 1; frame <= 300; ++frame) {
        f.Frames(1);
        for (const RigidBody* rb : s.FindComponents<RigidBody>()) {
            const std::string where = rb->node().Path() + ", frame " + std::to_string(frame);
            ASSERT_TRUE(rb->node().position().IsFinite()) << where;
            ASSERT_TRUE(rb->velocity().IsFinite()) << where;
            ASSERT_LT(rb->angularVelocity().Length(), 3.0f) << where;  // no tumble
        }
        const Vec3 e = watched->eulerAngles();
        ASSERT_LT(std::fabs(test::Wrap180(e.x)), 30.0f) << "pitch, frame " << frame;
        ASSERT_LT(std::fabs(test::Wrap180(e.z)), 5.0f) << "bank, frame " << frame;
    }
    const RigidBody* body = watched->GetComponent<RigidBody>();
    const float speed = body->velocity().Length();
    EXPECT_GT(speed, 6.0f);
    EXPECT_LT(speed, 20.0f);
    EXPECT_GT(watched->position().y, 80.0f);
    EXPECT_GT(watched->position().z, 30.0f);  // flew forward
    EXPECT_NEAR(0.0f, watched->position().x, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, AircraftTemplatesFlightTest,
    ::testing::Values(TemplateCase{"trainer.json", "Trainer", "Fuselage", 7, 1.1f, 1.3f, 14.0f},
                      TemplateCase{"hangglider.json", "HangGlider", "Wing", 5, 105.0f, 115.0f}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) {
        return std::string(info.param.root);
    });

// The propeller sits on the nose face and pushes along the fuselage, 3 degrees down.
TEST_F(AircraftTemplatesTest, TrainerEngineSitsAtTheNose) {
    Scene& s = Load("trainer.json", "Trainer");
    const SceneNode* fuselage = s.FindPath("Trainer/Fuselage");
    const SceneNode* mount = s.FindPath("Trainer/Fuselage/EngineMount");
    ASSERT_NE(nullptr, fuselage);
    ASSERT_NE(nullptr, mount);
    const SimplePropEngine* engine = mount->GetComponent<SimplePropEngine>();
    ASSERT_NE(nullptr, engine);
    EXPECT_EQ(3, engine->inputChannel);
    EXPECT_EQ(fuselage->GetComponent<RigidBody>(), engine->rb.get());
    const Vec3 local = fuselage->InverseTransformPoint(mount->position());
    const FluidEffector3* fx = fuselage->GetComponent<FluidEffector3>();
    EXPECT_NEAR(fx->boundOffset.z + fx->boundExtents.z, local.z, 0.01f);  // the nose face
    EXPECT_NEAR(0.0f, local.x, 1e-4f);
    const Vec3 thrustLine = fuselage->InverseTransformDirection(mount->forward());
    EXPECT_NEAR(-0.052f, thrustLine.y, 0.005f);
    // The fuselage's air force comes from its own box, not the spinning propeller.
    EXPECT_EQ(1, fx->numSurf);
}

// The pilot hangs 1.1 m under the hang point on a cardan joint (a harness hinged fore and aft to
// the wing, the pilot hinged sideways to the harness, both about the hang point), so the weight
// can swing either way but never turns round the strap.
TEST_F(AircraftTemplatesTest, HangGliderPilotHangsBelowTheHangPointOnACardan) {
    Scene& s = Load("hangglider.json", "HangGlider");
    const SceneNode* wing = s.FindPath("HangGlider/Wing");
    const SceneNode* harness = s.FindPath("HangGlider/Harness");
    const SceneNode* pilot = s.FindPath("HangGlider/Pilot");
    ASSERT_NE(nullptr, wing);
    ASSERT_NE(nullptr, harness);
    ASSERT_NE(nullptr, pilot);
    const HingeJoint* fore = harness->GetComponent<HingeJoint>();
    const HingeJoint* side = pilot->GetComponent<HingeJoint>();
    ASSERT_NE(nullptr, fore);
    ASSERT_NE(nullptr, side);
    EXPECT_EQ(wing->GetComponent<RigidBody>(), fore->connectedBody.get());
    EXPECT_EQ(harness->GetComponent<RigidBody>(), side->connectedBody.get());
    f.Frames(300);
    const Vec3 below = wing->InverseTransformPoint(pilot->position());
    EXPECT_NEAR(-1.1f, below.y, 0.15f);
    EXPECT_NEAR(0.0f, below.x, 0.05f);
    // Upright and in line with the keel.
    EXPECT_NEAR(0.0f, test::Wrap180(pilot->eulerAngles().y - wing->eulerAngles().y), 1.0f);
    EXPECT_NEAR(0.0f, test::Wrap180(pilot->eulerAngles().z), 1.0f);
}

}  // namespace
}  // namespace aloft
