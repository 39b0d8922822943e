#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "atmosphere/Wind.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The lift a scene's wind field gives over the slopes that face the wind: along a section from
// `from` (upwind) to `to` through the hills, every 4 m where the ground rises downwind by more
// than 1 in 5, the mean upward wind 20-60 m above the ground. Returns those means, sorted.
std::vector<float> FaceLift(const std::string& scene, float knots, float fromDegrees, Vec3 from,
                            Vec3 to) {
    test::SceneFixture f;
    // A stored atmosphere (with ShowThermals, or it counts as a first run): this wind only.
    f.settings.SetInt("ShowThermals", 0);
    f.settings.SetInt("Thermals", 0);
    f.settings.SetInt("ShowWind", 0);
    f.settings.SetFloat("WindSpd", knots);
    f.settings.SetFloat("WindDir", fromDegrees);
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + scene);
    Wind* wind = f.scene().FindComponents<Wind>().front();
    f.Frames(1);
    const Vec3 step = (to - from).Normalized() * 4.0f;
    const int n = static_cast<int>((to - from).Length() / 4.0f);
    std::vector<float> lift;
    for (int i = 1; i < n; ++i) {
        const Vec3 p = from + step * static_cast<float>(i);
        const float rise =
            (wind->SampleTerrainHeight(p + step) - wind->SampleTerrainHeight(p - step)) / 8.0f;
        if (rise < 0.2f) continue;
        const float ground = wind->SampleTerrainHeight(p);
        float sum = 0.0f;
        int k = 0;
        for (float h = 20.0f; h <= 60.0f; h += 4.0f, ++k)
            sum += wind->GetWorldPosWind({p.x, ground + h, p.z}).y;
        lift.push_back(sum / static_cast<float>(k));
    }
    std::sort(lift.begin(), lift.end());
    return lift;
}

float Median(const std::vector<float>& v) {
    return v.empty() ? 0.0f : v[v.size() / 2];
}
float Best(const std::vector<float>& v) {
    return v.empty() ? 0.0f : v.back();
}

// A 10 kn wind lifts at 1-2 m/s some tens of metres above a windward hill face, as real slopes
// do: over the default hills' main faces either side of the launch (they gave 0.57 and 0.69 m/s
// at best) and along the ridge's face (a median of 0.59 m/s); at 7 kn the ridge still lifts by
// more than the sailplane sinks (0.35-0.45 m/s). Measured: 1.55 and 1.82 m/s at best over the
// hills, the ridge's median 1.62 m/s at 10 kn and 0.78 at 7.
TEST(SlopeLiftTest, TenKnotsLiftsAMetreASecondAboveTheWindwardFaces) {
    struct Case {
        const char* what;
        std::string scene;
        float knots, fromDegrees;
        Vec3 from, to;
        bool median;  // the face's median column, else its best
        float least;
    };
    const Case cases[] = {
        {"default hills, wind from the north",
         "default.json",
         10,
         0,
         {20, 0, 800},
         {20, 0, -1200},
         false,
         1.0f},
        {"default hills, wind from the south",
         "default.json",
         10,
         180,
         {20, 0, -1200},
         {20, 0, 800},
         false,
         1.0f},
        {"ridge at 10 kn", "ridge.json", 10, 270, {-300, 0, 0}, {300, 0, 0}, true, 1.0f},
        {"ridge at 7 kn", "ridge.json", 7, 270, {-300, 0, 0}, {300, 0, 0}, true, 0.55f},
    };
    for (const Case& c : cases) {
        const std::vector<float> lift = FaceLift(c.scene, c.knots, c.fromDegrees, c.from, c.to);
        ASSERT_GT(lift.size(), 20u) << c.what << ": no windward face on the section";
        EXPECT_GE(c.median ? Median(lift) : Best(lift), c.least) << c.what;
        EXPECT_LT(Best(lift), 2.5f) << c.what << ": more than real slopes give";
    }
}

}  // namespace
}  // namespace aloft
