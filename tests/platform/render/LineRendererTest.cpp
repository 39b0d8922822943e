/*
 * Checks how a line's stored points turn into world points, and what its index-based accessors do
 * at the edges.
 */
#include "platform/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(LineRendererTest, LocalPositionsFollowTheNode) {
    test::SceneFixture f;
    SceneNode& parent = f.NewScene().CreateNode("Mast");
    parent.SetPosition({100, 0, 0});
    parent.SetEulerAngles({0, 90, 0});  // local forward is world +x
    SceneNode& n = f.scene().CreateNode("Line", &parent);
    n.SetLocalScale({2, 2, 2});
    auto& line = n.AddComponent<LineRenderer>();
    line.positions = {{0, 0, 0}, {0, 1, 3}};
    line.useWorldSpace = false;
    std::vector<Vec3> world;
    line.GetWorldPositions(world);
    ASSERT_EQ(world.size(), 2u);
    test::ExpectNear({100, 0, 0}, world[0]);
    // Scale 2 turns (0, 1, 3) into (0, 2, 6), the parent's turn sends that 6 along world +x, and
    // its position adds 100: (106, 2, 0).
    test::ExpectNear({106, 2, 0}, world[1], 1e-4f);

    line.useWorldSpace = true;
    // The vector still holds the two earlier results, so index 1 is right only if they are
    // replaced, not appended to.
    line.GetWorldPositions(world);
    test::ExpectNear({0, 1, 3}, world[1]);
}

TEST(LineRendererTest, PositionAccessIgnoresBadIndices) {
    LineRenderer line;
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 2, 3});
    line.SetPosition(5, {9, 9, 9});
    line.SetPositionCount(-1);
    EXPECT_EQ(line.positionCount(), 0);
    line.SetPositionCount(2);
    EXPECT_EQ(line.GetPosition(7), Vec3{});
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 1.0f);
}

}  // namespace
}  // namespace aloft
