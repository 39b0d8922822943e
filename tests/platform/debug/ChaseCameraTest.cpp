#include "platform/debug/ChaseCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::ExpectNear;

// A target tagged for the chase and a camera chasing it, with the given ChaseCamera fields.
struct ChaseFixture : test::SceneFixture {
    SceneNode* target = nullptr;
    SceneNode* camera = nullptr;

    explicit ChaseFixture(const std::string& chaseFields = R"("distance": 8, "height": 2)",
                          const std::string& targetTag = "Aircraft_Player") {
        LoadText(R"({"objects": [
            {"name": "Target", "tag": ")" +
                 targetTag + R"(", "position": [10, 100, -20]},
            {"name": "Camera", "position": [0, 5, 0],
             "components": [{"type": "ChaseCamera", )" +
                 chaseFields + R"(}]}]})");
        target = scene().FindPath("Target");
        camera = scene().FindPath("Camera");
    }
    // The camera looks at the target: its forward points from it to the target.
    void ExpectLooksAtTarget(float tolerance = 1e-4f) const {
        ExpectNear((target->position() - camera->position()).Normalized(), camera->forward(),
                   tolerance);
    }
};

Vec3 HorizontalForward(const SceneNode& node) {
    Vec3 f = node.forward();
    f.y = 0.0f;
    return f.Normalized();
}

TEST(ChaseCamera, JumpsBehindAndAboveItsTargetOnTheFirstFrameWhateverItsAttitude) {
    struct Case {
        const char* what;
        Vec3 targetEuler;
    };
    const Case cases[] = {
        {"level, heading 0", {0, 0, 0}},
        {"level, heading 90", {0, 90, 0}},
        // Pitch and bank must not tilt the offset: the camera stays `height` above, level behind.
        {"climbing 30 degrees, banked 40, heading 225", {-30, 225, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChaseFixture f(R"("distance": 6, "height": 1.5, "smoothing": 3)");
        f.target->SetEulerAngles(c.targetEuler);
        f.Start();
        f.Frames(1);
        const Vec3 expected =
            f.target->position() - HorizontalForward(*f.target) * 6.0f + Vec3{0, 1.5f, 0};
        ExpectNear(expected, f.camera->position(), 1e-4f);
        f.ExpectLooksAtTarget();
    }
}

TEST(ChaseCamera, SettlesBehindATargetThatFliesOnAndTurns) {
    ChaseFixture f(R"("distance": 8, "height": 2, "smoothing": 3)");
    f.Start();
    const float dt = 1.0f / 60.0f;
    const float speed = 12.0f;
    auto fly = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
            f.target->Translate(f.target->forward() * (speed * dt));
            f.Frames(1, dt);
        }
    };
    auto gapToGoal = [&] {
        const Vec3 goal = f.target->position() - f.target->forward() * 8.0f + Vec3{0, 2, 0};
        return f.camera->position() - goal;
    };
    // A steady chase lags along the track by speed * dt / (exp(smoothing * dt) - 1) (about
    // speed / smoothing).
    const float lag = speed * dt / (std::exp(3.0f * dt) - 1.0f);
    fly(3.0f);
    ExpectNear({0, 0, -lag}, gapToGoal(), 0.01f);
    f.ExpectLooksAtTarget();

    f.target->SetEulerAngles({0, 90, 0});
    fly(0.2f);
    EXPECT_GT(gapToGoal().Length(), 4.0f) << "smoothing: a turn is followed, not jumped to";
    fly(3.0f);
    ExpectNear({-lag, 0, 0}, gapToGoal(), 0.01f);
    f.ExpectLooksAtTarget();
}

// The share of the way covered follows 1 - exp(-smoothing * t) of game time: the same at any
// frame rate, and nothing while the game is paused.
TEST(ChaseCamera, ClosesTheGapExponentiallyInGameTime) {
    struct Case {
        const char* what;
        float dt;
        float timeScale;
        float expectedRemaining;  // share of a 10 m gap left after 0.5 s of frames
    };
    const Case cases[] = {
        {"30 Hz", 1.0f / 30.0f, 1.0f, std::exp(-2.0f * 0.5f)},
        {"144 Hz", 1.0f / 144.0f, 1.0f, std::exp(-2.0f * 0.5f)},
        {"double speed", 1.0f / 60.0f, 2.0f, std::exp(-2.0f * 1.0f)},
        {"paused", 1.0f / 60.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChaseFixture f(R"("smoothing": 2)");
        f.Start();
        f.Frames(1);
        const Vec3 goal = f.camera->position();
        f.camera->SetPosition(goal + Vec3{10, 0, 0});
        f.engine.time().timeScale = c.timeScale;
        f.Frames(static_cast<int>(std::lround(0.5f / c.dt)), c.dt);
        EXPECT_NEAR(c.expectedRemaining * 10.0f, Vec3::Distance(goal, f.camera->position()), 0.02f);
    }
}

TEST(ChaseCamera, KeepsTheLastHeadingWhileTheTargetPointsStraightDown) {
    ChaseFixture f(R"("smoothing": 0)");
    f.target->SetEulerAngles({0, 90, 0});
    f.Start();
    f.Frames(1);
    f.target->SetEulerAngles({90, 0, 0});  // nose straight down: no heading of its own
    f.Frames(1);
    ExpectNear(f.target->position() + Vec3{-8, 2, 0}, f.camera->position(), 1e-4f);
    f.ExpectLooksAtTarget();
}

TEST(ChaseCamera, WithoutATargetWarnsOnceAndLeavesTheCameraAlone) {
    Log::Capture log;
    ChaseFixture f(R"("targetTag": "Nobody")");
    f.Start();
    f.Frames(5);
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_TRUE(log.Contains("Nobody")) << log.text();
    ExpectNear({0, 5, 0}, f.camera->position());
    ExpectNear(Vec3::Forward(), f.camera->forward());
}

TEST(ChaseCamera, StaysAboveTheGroundWhenTheTargetLiesOnIt) {
    // Beyond every terrain tile the ground is at height 0: a wreck lying there, nose down.
    ChaseFixture f(R"("distance": 6, "height": 0.2, "smoothing": 0, "groundClearance": 1.5)");
    f.target->SetPosition({10, 0.3f, -20});
    f.target->SetEulerAngles({80, 30, 0});
    f.Start();
    f.Frames(2);
    EXPECT_NEAR(f.camera->position().y, 1.5f, 1e-4f);
    f.ExpectLooksAtTarget();
    EXPECT_LT(f.camera->forward().y, 0.0f) << "looks down at the wreck, not at the sky";
}

}  // namespace
}  // namespace aloft
