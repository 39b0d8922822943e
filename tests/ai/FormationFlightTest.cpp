#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AIPlane.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "tests/support/Angles.h"
#include "tests/support/SceneFixture.h"
#include "views/CamControl.h"

namespace aloft {
namespace {

// formation.json hands off for two minutes: the wingmen hold their slots beside the player, the
// scout heads for its point, the circler turns left at its bank, and the player's sailplane is
// the one the scene finds as the player's.
TEST(FormationFlightTest, WingmenHoldTheirSlotsAndTheOthersTheirTargets) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/formation.json");
    f.Start();
    Scene& s = f.scene();
    EXPECT_EQ(s.FindPath("Aircraft/Sailplane/Fuselage"), FindPlayerAircraft(s));
    EXPECT_EQ(s.FindPath("Wingman L/Fuselage"), FindAIAircraft(s));

    const SceneNode* slotL = s.FindPath("Aircraft/Sailplane/Fuselage/SlotL");
    const SceneNode* slotR = s.FindPath("Aircraft/Sailplane/Fuselage/SlotR");
    const SceneNode* wingL = s.FindPath("Wingman L/Fuselage");
    const SceneNode* wingR = s.FindPath("Wingman R/Fuselage");
    const SceneNode* scout = s.FindPath("Scout/Fuselage");
    const SceneNode* circler = s.FindPath("Circler/Fuselage");
    const Vec3 scoutStart = scout->position();
    float farthestLate = 0.0f, turned = 0.0f, lastHeading = circler->eulerAngles().y;
    constexpr int kFps = 50;
    for (int frame = 0; frame < 120 * kFps; ++frame) {
        f.Frames(1, 1.0f / kFps);
        if (frame > 40 * kFps) {
            farthestLate = std::max({farthestLate, (wingL->position() - slotL->position()).Length(),
                                     (wingR->position() - slotR->position()).Length()});
        }
        const float heading = circler->eulerAngles().y;
        turned += test::Wrap180(heading - lastHeading);
        lastHeading = heading;
    }
    const Vec3 goal{1500, 300, 1200};
    EXPECT_LT(farthestLate, 40.0f);
    EXPECT_LT((goal - scout->position()).Length(), (goal - scoutStart).Length() - 600.0f);
    EXPECT_LT(turned, -360.0f);  // round to the left at least once
    EXPECT_NEAR(20.0f, test::Wrap180(circler->eulerAngles().z), 8.0f);
}

// The camera switches to the first AI aircraft and back; the view button names the wingman
// while it watches it, through a change of view too.
TEST(FormationFlightTest, TheCameraCanWatchAnAIAircraft) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/formation.json");
    f.Start();
    f.Frames(2);
    Scene& s = f.scene();
    CamControl* rig = s.Find("Camera")->GetComponent<CamControl>();
    auto body = [&](const char* path) { return s.FindPath(path)->GetComponent<RigidBody>(); };
    const Text& button = *s.FindPath("HUD/View/Label")->GetComponent<Text>();
    const std::string own = button.text;
    ASSERT_EQ(own.rfind("View: ", 0), 0u) << own;
    EXPECT_EQ(body("Aircraft/Sailplane/Fuselage"), CamControl::targetRB.get());
    rig->WatchAI();
    EXPECT_EQ(body("Wingman L/Fuselage"), CamControl::targetRB.get());
    EXPECT_EQ(button.text, "Wingman L: " + own.substr(6));
    rig->ChangeCam();
    EXPECT_EQ(button.text.rfind("Wingman L: ", 0), 0u) << button.text;
    rig->WatchAI();
    EXPECT_EQ(body("Aircraft/Sailplane/Fuselage"), CamControl::targetRB.get());
    EXPECT_EQ(button.text.rfind("View: ", 0), 0u) << button.text;
}

}  // namespace
}  // namespace aloft
