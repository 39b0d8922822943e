/*
 * Builds the same glider twice from spliced JSON, once with the component's default limit and once
 * with an explicit one, and compares the body's limit after start.
 */
#include "flight/SetRotSpd.h"

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The aerodynamic set-up raises the limit to 10000 rad/s at load; SetRotSpd wins at start.
TEST(SetRotSpdTest, OverridesTheAerodynamicSpinLimit) {
    struct Case {
        const char* component;
        float limit;
    };
    // The first case leaves maxRotSpd out, so it expects the default of 500; the second expects
    // the scene's 42 instead.
    const Case cases[] = {{R"({"type": "SetRotSpd"})", 500.0f},
                          {R"({"type": "SetRotSpd", "maxRotSpd": 42})", 42.0f}};
    for (const Case& c : cases) {
        // A new fixture for each case, so neither starts with the other's scene.
        test::SceneFixture f;
        Scene& s = f.LoadText(std::string(R"({"objects": [{"name": "Glider", "components": [
            {"type": "RigidBody"}, )") +
                              c.component + R"(,
            {"type": "MeshRenderer", "mesh": {"box": [2, 0.02, 0.3]}},
            {"type": "FluidEffector3"}]}]})");
        f.Start();
        EXPECT_EQ(c.limit, s.Find("Glider")->GetComponent<RigidBody>()->maxAngularVelocity())
            << c.component;
    }
}

}  // namespace
}  // namespace aloft
