/*
 * Loads a one-object scene in which SetCOM and FluidEffector3 both give a centre of mass, then
 * checks the body's value after start and again after three frames.
 */
#include "flight/SetCOM.h"

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The aerodynamic set-up gives the body its centerOfMassOffset at load; SetCOM wins at start.
TEST(SetCOMTest, OverridesTheAerodynamicCentreOfMass) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"objects": [{"name": "Glider", "components": [
        {"type": "RigidBody"},
        {"type": "MeshRenderer", "mesh": {"box": [2, 0.02, 0.3]}},
        {"type": "SetCOM", "newCOM": [0, -0.2, 0]},
        {"type": "FluidEffector3", "centerOfMassOffset": [0, 0, 0]}]}]})");
    f.Start();
    SceneNode& glider = *s.Find("Glider");
    RigidBody& rb = *glider.GetComponent<RigidBody>();
    EXPECT_EQ(&rb, glider.GetComponent<SetCOM>()->rb.get());
    test::ExpectNear({0, -0.2f, 0}, rb.centerOfMass());
    // A value that is right at start could still be overwritten while the scene runs, so three
    // 0.02 s frames pass before the second check.
    f.Frames(3, 0.02f);
    test::ExpectNear({0, -0.2f, 0}, rb.centerOfMass());
}

}  // namespace
}  // namespace aloft
