#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/FloatingOrigin.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The camera rig keeps its place behind the aircraft through a shift: its smoothed position
// moves with the world (else it would sweep back across the shift's distance).
TEST(FloatingOriginCameraTest, TheFollowViewDoesNotJumpAtAShift) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/course.json");
    Scene& s = f.scene();
    SceneNode* fuselage = s.FindPath("Aircraft/Sailplane/Fuselage");
    SceneNode* camera = s.Find("Camera");
    auto& origin = fuselage->AddComponent<FloatingOriginAdvanced>();
    origin.distance = 60.0f;
    f.Start();
    f.Frames(120);  // the view settles behind
    Vec3 last = camera->position() - fuselage->position();
    float worstJump = 0.0f;
    int shifts = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        f.Frames(1);
        const Vec3 now = camera->position() - fuselage->position();
        worstJump = std::max(worstJump, (now - last).Length());
        last = now;
        shifts += origin.originChanged ? 1 : 0;
    }
    EXPECT_GE(shifts, 3);
    EXPECT_LT(worstJump, 0.5f);
}

}  // namespace
}  // namespace aloft
