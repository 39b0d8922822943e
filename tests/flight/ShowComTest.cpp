#include "flight/ShowCom.h"

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Three one-frame lines from the centre of mass along world axes, whatever the body's pose.
TEST(ShowComTest, DrawsWorldAxesFromTheCentreOfMassEachFrame) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& n = s.CreateNode("Body");
    n.SetPosition({1, 2, 3});
    n.SetEulerAngles({0, 90, 30});
    RigidBody& rb = n.AddComponent<RigidBody>();
    rb.SetUseGravity(false);
    rb.SetCenterOfMass({0, 0, 0.5f});
    n.AddComponent<ShowCom>();
    f.Start();

    const auto& lines = DebugDraw::Of(s).lines();
    ASSERT_EQ(3u, lines.size());
    const Vec3 com = rb.worldCenterOfMass();
    const Vec3 dirs[] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    const Color colours[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        test::ExpectNear(com, lines[i].from);
        test::ExpectNear(com + dirs[i], lines[i].to);
        EXPECT_EQ(colours[i], lines[i].color);
    }
    // Redrawn each frame, never piling up.
    f.Frames(5);
    EXPECT_LE(DebugDraw::Of(s).lines().size(), 3u);
}

}  // namespace
}  // namespace aloft
