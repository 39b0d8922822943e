#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "atmosphere/Wind.h"
#include "flight/FluidEffector3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestPilot.h"

namespace aloft {
namespace {

// The sailplane in assets/scenes/ridge.json flown by the test pilot along the western face, 50 m
// upwind of the crest, turning away from the ridge at each end, in a wind from 270
// degrees.
struct RidgeFlight {
    float startHeight = 0.0f, endHeight = 0.0f;
    float lowestAboveGround = 1e9f;
    float southmost = 0.0f, northmost = 0.0f;
    int legs = 0;
    bool restarted = false;  // crashed, and the scene was loaded again
};

// The settings file shipped for the ridge, read from a copy (a store writes its file back).
float ShippedWindKnots() {
    const std::string copy = ::testing::TempDir() + "ridge-wind.json";
    std::filesystem::copy_file(std::string(ALOFT_SOURCE_DIR) + "/assets/settings/ridge-wind.json",
                               copy, std::filesystem::copy_options::overwrite_existing);
    SettingsStore shipped(copy);
    EXPECT_TRUE(shipped.HasKey("ShowThermals")) << "or it would count as a first run";
    EXPECT_EQ(0, shipped.GetInt("Thermals"));
    EXPECT_EQ(270.0f, shipped.GetFloat("WindDir"));
    std::filesystem::remove(copy);
    return shipped.GetFloat("WindSpd");
}

RidgeFlight FlyTheRidge(float knots, float seconds) {
    const std::string root = ALOFT_SOURCE_DIR;
    test::SceneFixture f;
    // The scene's own wind from 270 degrees at this speed, set before its first frame starts it.
    f.engine.LoadScene(root + "/assets/scenes/ridge.json");
    Scene& s = f.scene();
    Wind* wind = s.FindPath("Air")->GetComponent<Wind>();
    EXPECT_FALSE(wind->initComplete());
    EXPECT_EQ(10.0f, wind->windSpd) << "the scene's own wind, in knots";
    test::ExpectNear({1, 0, 0}, wind->windDir);  // from 270 degrees
    wind->windSpd = knots;
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    const FluidEffector3* part = fuselage->GetComponent<FluidEffector3>();
    test::TestPilot pilot(*fuselage, *fuselage->GetComponent<RigidBody>(), f.input);
    const test::TestPilot::Beat task{-50.0f, -220.0f, 220.0f};

    constexpr int kFps = 60;
    constexpr float kDt = 1.0f / kFps;
    RidgeFlight out;
    out.startHeight = fuselage->position().y;
    out.southmost = out.northmost = fuselage->position().z;
    for (int frame = 0; frame < static_cast<int>(seconds * kFps); ++frame) {
        pilot.FlyBeat(task, part->wind, kDt);
        f.Frames(1, kDt);
        if (f.engine.reloadCount() != 0) {
            out.restarted = true;
            return out;
        }
        const Vec3 p = fuselage->position();
        out.lowestAboveGround = std::min(out.lowestAboveGround, p.y - wind->SampleTerrainHeight(p));
        out.southmost = std::min(out.southmost, p.z);
        out.northmost = std::max(out.northmost, p.z);
    }
    EXPECT_NEAR(knots / Wind::msToKnots, wind->windSpd, 1e-4f);
    out.endHeight = fuselage->position().y;
    out.legs = pilot.legs();
    return out;
}

// With the scene's own 10 kn blowing onto the face the sailplane soars for ten minutes,
// beating from one end of the crest to the other, and ends no lower than it was launched. The same
// pilot in still air sinks as any glide does, so the height comes from the slope's lift, not from
// the flying.
TEST(SlopeSoaringTest, BeatsAlongTheRidgeForTenMinutesWithoutLosingHeight) {
    const float knots = ShippedWindKnots();
    EXPECT_EQ(10.0f, knots) << "the settings file says what the scene brings";
    const RidgeFlight soaring = FlyTheRidge(knots, 600.0f);
    ASSERT_FALSE(soaring.restarted) << "crashed";
    EXPECT_GE(soaring.endHeight, soaring.startHeight);
    EXPECT_GE(soaring.legs, 10);
    EXPECT_LT(soaring.southmost, -200.0f);
    EXPECT_GT(soaring.northmost, 200.0f);
    EXPECT_GT(soaring.lowestAboveGround, 15.0f);

    const RidgeFlight calm = FlyTheRidge(0.0f, 30.0f);  // before it meets the slope
    ASSERT_FALSE(calm.restarted);
    EXPECT_LT(calm.endHeight, calm.startHeight - 8.0f);  // about 0.45 m/s
}

// In a 7 kn wind, the lightest a model pilot would try the slope in, the same beat soars for
// five minutes and ends no lower than it was launched.
TEST(SlopeSoaringTest, SoarsTheRidgeFromSevenKnots) {
    const RidgeFlight soaring = FlyTheRidge(7.0f, 300.0f);
    ASSERT_FALSE(soaring.restarted) << "crashed";
    EXPECT_GE(soaring.endHeight, soaring.startHeight);
    EXPECT_GE(soaring.legs, 4);
    EXPECT_GT(soaring.lowestAboveGround, 15.0f);
}

}  // namespace
}  // namespace aloft
