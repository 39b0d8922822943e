#include "platform/render/DebugDraw.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(DebugDrawTest, LinesLastTheirGameTime) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    ASSERT_NE(s.GetService<DebugDraw>(), nullptr);  // every scene has one
    f.Start();
    DebugDraw::Line(s, {0, 0, 0}, {0, -1, 0}, {0, 1, 0});  // this frame only
    DebugDraw::Ray(s, {1, 2, 3}, {0, 0, 2}, {0, 0, 1}, 0.25f);
    const auto& lines = DebugDraw::Of(s).lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].to, (Vec3{1, 2, 5}));

    f.Frames(1, 0.1f);  // drawn in this frame, then the one-frame line goes
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color, (Color{0, 0, 1}));
    f.Frames(1, 0.1f);
    EXPECT_EQ(lines.size(), 1u);
    f.engine.time().timeScale = 0.0f;  // paused: game time stands, the line stays
    f.Frames(5, 0.1f);
    EXPECT_EQ(lines.size(), 1u);
    f.engine.time().timeScale = 1.0f;
    f.Frames(1, 0.1f);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace aloft
