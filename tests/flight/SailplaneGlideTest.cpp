#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flight/FluidEffector3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The sailplane template released level at 100 m and 10 m/s in still air. It trims into a
// straight glide at about 9.7 m/s after a small phugoid (period about 7 s), so the glide is
// measured as an average over several periods after the launch has settled.
TEST(SailplaneGlideTest, SettlesIntoASteadyStraightGlide) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/glide-test.json");
    Scene& s = f.scene();
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    ASSERT_NE(nullptr, fuselage);
    // Fuselage, wing, the two aileron bays, stabiliser and fin.
    EXPECT_EQ(6u, s.FindComponents<FluidEffector3>().size());

    // A 2 m model's mass and wing loading: 0.75 kg on the wing and the aileron bays' 0.37 m2.
    float mass = 0.0f;
    for (const RigidBody* rb : s.FindComponents<RigidBody>()) mass += rb->mass();
    EXPECT_NEAR(0.75f, mass, 0.05f);
    float wingArea = 0.0f;
    for (const char* part : {"Sailplane/Wing", "Sailplane/AileronBay_L", "Sailplane/AileronBay_R"})
        wingArea += s.FindPath(part)->GetComponent<FluidEffector3>()->surfaceArea[1];
    EXPECT_NEAR(2.0f, mass / wingArea, 0.2f) << "kg/m2";

    constexpr float kDt = 1.0f / 60.0f;
    f.Frames(600, kDt);  // 10 s: the launch transient
    const Vec3 start = fuselage->position();
    constexpr float kSeconds = 30.0f;
    f.Frames(static_cast<int>(kSeconds / kDt), kDt);
    const Vec3 end = fuselage->position();

    const float heightLost = start.y - end.y;
    const float distance = std::hypot(end.x - start.x, end.z - start.z);
    ASSERT_GT(heightLost, 0.0f);
    const float glideRatio = distance / heightLost;
    const float sink = heightLost / kSeconds;
    EXPECT_GE(glideRatio, 8.0f);
    EXPECT_LE(glideRatio, 25.0f);
    EXPECT_LT(sink, 1.5f);
    EXPECT_GT(end.y, 20.0f);  // still flying, far from the ground
    // Straight: no turn, no bank, no sideslip drift.
    EXPECT_NEAR(0.0f, end.x, 0.5f);
    const Vec3 euler = fuselage->eulerAngles();
    EXPECT_NEAR(0.0f, test::Wrap180(euler.y), 2.0f);
    EXPECT_NEAR(0.0f, test::Wrap180(euler.z), 2.0f);
    const float speed = fuselage->GetComponent<RigidBody>()->velocity().Length();
    EXPECT_GT(speed, 8.0f);
    EXPECT_LT(speed, 12.0f);
}

}  // namespace
}  // namespace aloft
