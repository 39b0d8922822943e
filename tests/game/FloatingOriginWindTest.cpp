#include <gtest/gtest.h>

#include <string>

#include "atmosphere/Wind.h"
#include "game/FloatingOrigin.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// After a shift the wind is worked out over the same ground: the tiles' rectangles and the
// thermal columns moved with the world, so a point over the ridge's face reads the same wind
// and ground height at its new coordinates; beyond the tiles the plain's level moves too.
TEST(FloatingOriginWindTest, TheWindStaysOverTheSameGround) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/ridge.json");
    Scene& s = f.scene();
    SceneNode& reference = s.CreateNode("Reference");
    reference.AddComponent<FloatingOriginAdvanced>();
    Wind* wind = s.FindComponents<Wind>().front();
    f.Start();
    wind->SetWindSpd(10.0f);
    wind->SetWindDir(270.0f);
    wind->SetThermals(true);
    f.Frames(1);

    auto above = [&](float x, float z, float h) {
        return Vec3{x, wind->SampleTerrainHeight({x, 0, z}) + h, z};
    };
    // The last lies beyond the terrain tile, over the plain.
    const Vec3 face = above(-60, 0, 15), lee = above(70, 100, 15), plain = above(-900, 0, 30);
    const Vec3 before[] = {wind->GetWorldPosWind(face), wind->GetWorldPosWind(lee),
                           wind->GetWorldPosWind(plain)};
    const float ground = wind->SampleTerrainHeight(face);
    ASSERT_GT(before[0].y, 0.5f);  // lift in front of the face
    const Vec3 shift{300, 20, -450};
    reference.SetPosition(shift);
    f.Frames(1);
    ASSERT_TRUE(reference.GetComponent<FloatingOriginAdvanced>()->originChanged);
    const Vec3 after[] = {wind->GetWorldPosWind(face - shift), wind->GetWorldPosWind(lee - shift),
                          wind->GetWorldPosWind(plain - shift)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(before[i].x, after[i].x, 1e-3f) << i;
        EXPECT_NEAR(before[i].y, after[i].y, 1e-3f) << i;
        EXPECT_NEAR(before[i].z, after[i].z, 1e-3f) << i;
    }
    EXPECT_NEAR(ground - shift.y, wind->SampleTerrainHeight(face - shift), 1e-3f);
    EXPECT_NEAR(-shift.y, wind->SampleTerrainHeight(plain - shift), 1e-3f);
}

}  // namespace
}  // namespace aloft
