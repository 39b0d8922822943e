#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "atmosphere/Wind.h"
#include "flight/FluidEffector3.h"
#include "platform/loop/Telemetry.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestPilot.h"

namespace aloft {
namespace {

struct Climb {
    float released = 0.0f, highest = 0.0f, last = 0.0f;  // metres, world height
    float maxLift = 0.0f;                                // m/s, wind_y in the telemetry
    float worstCoreDistance = 0.0f;  // metres from the core over the last minute
    float thermalRadius = 0.0f;
    bool restarted = false;
};

// assets/scenes/thermals.json, thermals switched as given, the sailplane flown by the test pilot
// round the nearest thermal's core (found with thermals on, at `core`) 30 m out. Read from the
// telemetry of the watched fuselage.
Climb CircleInTheThermal(bool thermalsOn, Vec3& core, float seconds) {
    const std::string root = ALOFT_SOURCE_DIR;
    test::SceneFixture f;
    f.engine.LoadScene(root + "/assets/scenes/thermals.json");
    Scene& s = f.scene();
    Wind* wind = s.FindPath("Atmosphere")->GetComponent<Wind>();
    wind->SetThermals(thermalsOn);
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    const FluidEffector3* part = fuselage->GetComponent<FluidEffector3>();
    Climb out;
    if (thermalsOn) {
        float nearest = 1e9f;
        for (const Wind::Thermal& t : wind->thermal()) {
            const float d = std::hypot(t.startPoint.x - fuselage->position().x,
                                       t.startPoint.z - fuselage->position().z);
            if (t.active && d < nearest) {
                nearest = d;
                core = t.startPoint;
                out.thermalRadius = t.radius;
            }
        }
        EXPECT_LT(nearest, 300.0f) << "the release is near a thermal";
    }
    test::TestPilot pilot(*fuselage, *fuselage->GetComponent<RigidBody>(), f.input);
    pilot.airspeed = 9.0f;
    const test::TestPilot::Circle task{core, 30.0f, true};

    constexpr int kFps = 60;
    constexpr float kDt = 1.0f / kFps;
    const int frames = static_cast<int>(seconds * kFps);
    Telemetry::Sample sample = Telemetry::Measure(s, *fuselage, nullptr);
    out.released = out.highest = sample.position.y;
    for (int frame = 0; frame < frames; ++frame) {
        pilot.FlyCircle(task, part->wind, kDt);
        f.Frames(1, kDt);
        if (f.engine.reloadCount() != 0) {
            out.restarted = true;
            return out;
        }
        sample = Telemetry::Measure(s, *fuselage, &sample);
        out.highest = std::max(out.highest, sample.position.y);
        out.maxLift = std::max(out.maxLift, sample.wind.y);
        EXPECT_NEAR(part->wind.y, sample.wind.y, 0.2f);
        if (frame > frames - 60 * kFps)
            out.worstCoreDistance =
                std::max(out.worstCoreDistance,
                         std::hypot(sample.position.x - core.x, sample.position.z - core.z));
    }
    out.last = sample.position.y;
    return out;
}

// Circling in the thermal near the release, the sailplane climbs well over 50 m in three
// minutes and stays in the column. The same circles with thermals off sink: the height comes
// from the thermal.
TEST(ThermalClimbTest, CirclingInAThermalGainsAtLeastFiftyMetres) {
    Vec3 core;
    const Climb climb = CircleInTheThermal(true, core, 180.0f);
    ASSERT_FALSE(climb.restarted) << "crashed";
    EXPECT_GE(climb.last - climb.released, 50.0f)
        << "released at " << climb.released << " m, ended at " << climb.last << " m";
    EXPECT_GT(climb.maxLift, 1.0f);
    EXPECT_LT(climb.worstCoreDistance, climb.thermalRadius);

    const Climb calm = CircleInTheThermal(false, core, 60.0f);
    ASSERT_FALSE(calm.restarted) << "crashed";
    EXPECT_EQ(0.0f, calm.maxLift);
    EXPECT_LT(calm.last, calm.released - 20.0f);
}

}  // namespace
}  // namespace aloft
