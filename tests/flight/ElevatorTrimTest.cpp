#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct Glide {
    float meanSpeed = 0.0f;  // m/s, seconds 20-40
    float sink = 0.0f;       // m/s, seconds 20-40
    float endHeight = 0.0f;
    bool finite = true;
};

// The glide-test sailplane with its elevator servo trimmed by `offset` (the deflection at
// channel 0) before the first frame. In this left-handed frame +x turns a node's forward down,
// so on a surface behind its hinge a positive angle raises the trailing edge: up elevator.
Glide FlyWithElevator(float degreesTrailingEdgeUp) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/glide-test.json");
    Scene& s = f.scene();
    SceneNode* elevator = s.FindPath("Sailplane/Stabiliser/Elevator");
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    EXPECT_NE(nullptr, elevator);
    EXPECT_NE(nullptr, fuselage);
    Glide g;
    if (!elevator || !fuselage) return g;
    SimpleServo2* servo = elevator->GetComponent<SimpleServo2>();
    EXPECT_NE(nullptr, servo);
    if (!servo) return g;
    servo->offset = degreesTrailingEdgeUp;
    const RigidBody* body = fuselage->GetComponent<RigidBody>();

    constexpr int kFps = 60;
    f.Frames(20 * kFps, 1.0f / kFps);  // the launch transient and the new trim
    const float startHeight = fuselage->position().y;
    double sum = 0.0;
    constexpr int kSamples = 20 * kFps;
    for (int i = 0; i < kSamples; ++i) {
        f.Frames(1, 1.0f / kFps);
        const float v = body->velocity().Length();  // still air: airspeed
        g.finite = g.finite && std::isfinite(v);
        sum += v;
    }
    g.meanSpeed = static_cast<float>(sum / kSamples);
    g.endHeight = fuselage->position().y;
    g.sink = (startHeight - g.endHeight) / 20.0f;
    return g;
}

// A pilot's expectation: up elevator trims slower, down elevator faster, and more deflection
// moves the trim further. The deflection changes the tail's lift only through the tilt of its
// summed normal. Measured (mean m/s over seconds 20-40): -4 deg 13.0, 0 deg 9.7, +4 deg 8.0,
// +6 deg 7.7 (the full polar is SailplanePolarTest's).
TEST(ElevatorTrimTest, UpElevatorTrimsSlowerDownElevatorFaster) {
    const Glide down = FlyWithElevator(-4.0f);
    const Glide neutral = FlyWithElevator(0.0f);
    const Glide up = FlyWithElevator(4.0f);
    const Glide upMore = FlyWithElevator(6.0f);
    for (const Glide* g : {&down, &neutral, &up, &upMore}) {
        EXPECT_TRUE(g->finite);
        EXPECT_GT(g->endHeight, 20.0f);  // still gliding, not dived in or stalled down
    }
    EXPECT_LT(up.meanSpeed, neutral.meanSpeed - 1.0f);
    EXPECT_GT(down.meanSpeed, neutral.meanSpeed + 1.0f);
    EXPECT_LT(upMore.meanSpeed, up.meanSpeed);
    RecordProperty("speeds",
                   std::to_string(down.meanSpeed) + " " + std::to_string(neutral.meanSpeed) + " " +
                       std::to_string(up.meanSpeed) + " " + std::to_string(upMore.meanSpeed));
    RecordProperty("sinks", std::to_string(down.sink) + " " + std::to_string(neutral.sink) + " " +
                                std::to_string(up.sink) + " " + std::to_string(upMore.sink));
}

}  // namespace
}  // namespace aloft
