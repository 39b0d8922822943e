#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

class TrailRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = &f.NewScene().CreateNode("Streak");
        trail = &node->AddComponent<TrailRenderer>();
        trail->time = 0.95f;  // off the 0.1 s grid of the frames, so no age is a tie
        trail->minVertexDistance = 0.5f;
        f.Start();
    }
    // One 0.1 s frame after moving the node by dx along x.
    void Step(float dx) {
        node->Translate({dx, 0, 0});
        f.Frames(1, 0.1f);
    }

    test::SceneFixture f;
    SceneNode* node = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailRendererTest, RecordsMovesAndDropsOldPoints) {
    ASSERT_EQ(trail->positionCount(), 1);  // where it started
    Step(0.2f);                            // closer than minVertexDistance: not recorded
    EXPECT_EQ(trail->positionCount(), 1);
    Step(0.4f);
    ASSERT_EQ(trail->positionCount(), 2);
    test::ExpectNear({0.6f, 0, 0}, trail->points().back().position);
    for (int i = 0; i < 8; ++i) Step(1.0f);
    EXPECT_EQ(trail->positionCount(), 9);  // at 1 s the starting point has aged out
    // At 1.4 s, standing still, the points recorded before 0.45 s are gone: 0.5 .. 1.0 s remain.
    for (int i = 0; i < 4; ++i) Step(0.0f);
    const double now = f.scene().time().time;
    for (const auto& p : trail->points()) EXPECT_LE(now - p.time, trail->time);
    EXPECT_EQ(trail->positionCount(), 6);
    for (int i = 0; i < 20; ++i) Step(0.0f);
    EXPECT_EQ(trail->positionCount(), 0);  // it has faded away in still air
}

TEST_F(TrailRendererTest, ClearForgetsEverythingAndShiftMovesIt) {
    for (int i = 0; i < 3; ++i) Step(1.0f);
    trail->ShiftPositions({-100, 0, 5});
    test::ExpectNear({-97, 0, 5}, trail->points().back().position);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    Step(50.0f);  // a jump after the clear starts a new trail, no streak back
    ASSERT_EQ(trail->positionCount(), 1);
    test::ExpectNear({53, 0, 0}, trail->points().back().position);
}

TEST_F(TrailRendererTest, NotEmittingRecordsNothingNew) {
    trail->emitting = false;
    for (int i = 0; i < 3; ++i) Step(1.0f);
    EXPECT_EQ(trail->positionCount(), 1);
}

}  // namespace
}  // namespace aloft
