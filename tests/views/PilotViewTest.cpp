// The pilot's view in the scenes flown from a field: the camera stands where a model pilot
// stands and zooms so that the model stays in the picture at a readable size wherever an
// ordinary flight takes it.

#include <gtest/gtest.h>
#include "atmosphere/Wind.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/devices/InputBindings.h"
#include "platform/render/Camera.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/SceneFile.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "views/CamControl.h"

namespace aloft {
namespace {

struct FieldScene {
    const char* file;
    int startView;     // the view the scene starts in with nothing stored
    float spanMetres;  // the aircraft's wingspan, from its template
    float homeX, homeZ;
    float facingDegrees;  // where the pilot looks out over the flying site: 0 +z, 90 +x
};

void PrintTo(const FieldScene& s, std::ostream* os) {
    *os << s.file;
}

class PilotView : public ::testing::TestWithParam<FieldScene> {};

float GroundUnder(Scene& scene, Vec3 at) {
    for (TerrainTile* tile : scene.FindComponents<TerrainTile>())
        if (tile->Covers(at)) return tile->SampleHeight(at);
    return 0.0f;
}

// Whether the ground hides the model from the eye: the line between them, sampled every few
// metres short of the model itself (which may sit on the ground), runs under the terrain.
bool GroundHides(Scene& scene, Vec3 eye, Vec3 model) {
    const int n = std::max(8, static_cast<int>(Vec3::Distance(eye, model) / 2.0f));
    for (int k = 1; k < n - 1; ++k) {
        const Vec3 q = eye + (model - eye) * (static_cast<float>(k) / n);
        if (q.y < GroundUnder(scene, q)) return true;
    }
    return false;
}

// calm: a scene's own wind (the ridge brings one) stilled before it starts.
void LoadField(test::UiFixture& f, const FieldScene& s, bool calm = false) {
    f.input.SetBindings(
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json"));
    LoadSceneFile(f.NewScene(), std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + s.file);
    if (calm)
        for (Wind* w : f.scene().FindComponents<Wind>()) w->windSpd = 0.0f;
    f.Start();
    f.Frames(2);
}

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 1280, kHeight = 720;

// Flies the model to and fro in front of the pilot for three minutes (carried, not flown: the
// camera is what is under test), from 25 m out to 295 m, up to 80 degrees either side of where
// the pilot faces and from 10 m to 110 m above the pilot's eyes, and checks every physics step
// that the model is on the screen, not behind the ground, and, between 30 and 300 m, 10 to 30 %
// of the screen's height across.
TEST_P(PilotView, KeepsTheModelInViewAtAReadableSizeForThreeMinutes) {
    const FieldScene& s = GetParam();
    test::UiFixture f;
    LoadField(f, s);
    CamControl& rig = f.Get<CamControl>("Camera");
    EXPECT_EQ(rig.cam(), s.startView);
    while (rig.cam() != 1) rig.ChangeCam();
    EXPECT_EQ(f.Get<Text>("HUD/View/Label").text, "View: Pilot");
    const Camera& camera = f.Get<Camera>("Camera");
    SceneNode& eye = f.Node("Camera");
    const Vec3 home = eye.position();
    EXPECT_NEAR(home.x, s.homeX, 1e-3f);
    EXPECT_NEAR(home.z, s.homeZ, 1e-3f);
    EXPECT_NEAR(home.y, GroundUnder(f.scene(), home) + 1.7f, 0.01f) << "a standing pilot's eyes";

    SceneNode* target = FindPlayerAircraft(f.scene());
    ASSERT_NE(target, nullptr);
    SceneNode* root = target;
    while (root->parent()) root = root->parent();
    const Vec3 rootFromTarget = root->position() - target->position();

    const float dt = f.scene().time().fixedDeltaTime;
    const int steps = static_cast<int>(180.0f / dt);
    float smallest = 1.0f, largest = 0.0f;
    int inBand = 0;
    for (int i = 0; i < steps; ++i) {
        const float t = i * dt;
        const float r = 160.0f + 135.0f * std::sin(2.0f * kPi * t / 50.0f);
        const float a = (s.facingDegrees + 80.0f * std::sin(2.0f * kPi * t / 70.0f)) * kPi / 180.0f;
        const float h = 10.0f + 50.0f * (1.0f - std::cos(2.0f * kPi * t / 40.0f));
        const Vec3 at = home + Vec3{r * std::sin(a), h, r * std::cos(a)};
        root->SetPosition(at + rootFromTarget);
        rig.onPhysicsStep();
        ASSERT_LT(Vec3::Distance(eye.position(), home), 1e-3f) << "the pilot walked at " << t;

        const Vec3 p = camera.WorldToScreenPoint(target->position(), kWidth, kHeight);
        ASSERT_GT(p.z, 0.0f) << "behind the pilot at " << t << " s";
        ASSERT_TRUE(p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight)
            << "off the screen at " << t << " s: " << p.x << ", " << p.y;
        ASSERT_FALSE(GroundHides(f.scene(), home, target->position())) << "hidden at " << t;
        const float d = Vec3::Distance(home, target->position());
        if (d < 30.0f || d > 300.0f) continue;
        const float halfFov = camera.fieldOfView * kPi / 360.0f;
        const float share = s.spanMetres / (2.0f * d * std::tan(halfFov));
        smallest = std::min(smallest, share);
        largest = std::max(largest, share);
        ++inBand;
    }
    EXPECT_GT(inBand, steps / 2) << "the flight kept mostly within 30 to 300 m";
    EXPECT_GE(smallest, 0.10f);
    EXPECT_LE(largest, 0.30f);
}

// The model flown off its launch hands off, in calm air, for 40 s (or until it is down): the
// pilot keeps it on the screen and in sight over the ground, from the launch to the landing.
TEST_P(PilotView, SeesAHandsOffFlightFromTheLaunchToTheGround) {
    const FieldScene& s = GetParam();
    test::UiFixture f;
    LoadField(f, s, /*calm=*/true);
    CamControl& rig = f.Get<CamControl>("Camera");
    while (rig.cam() != 1) rig.ChangeCam();
    const Camera& camera = f.Get<Camera>("Camera");
    const Vec3 home = f.Node("Camera").position();
    SceneNode* target = FindPlayerAircraft(f.scene());
    ASSERT_NE(target, nullptr);
    for (int i = 0; i < 40 * 50; ++i) {
        f.Frames(1, 0.02f);
        const float t = i * 0.02f;
        const Vec3 at = target->position();
        const Vec3 p = camera.WorldToScreenPoint(at, kWidth, kHeight);
        ASSERT_TRUE(p.z > 0 && p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight)
            << "off the screen at " << t << " s";
        ASSERT_FALSE(GroundHides(f.scene(), home, at))
            << "behind the ground at " << t << " s, at " << at.x << ", " << at.y << ", " << at.z;
    }
}

INSTANTIATE_TEST_SUITE_P(FieldScenes, PilotView,
                         ::testing::Values(FieldScene{"ridge.json", 1, 2.0f, -40, -250, 270},
                                           FieldScene{"hangglider.json", 1, 10.0f, 1084, -72, 0},
                                           FieldScene{"airfield.json", 1, 1.4f, -15, -120, 90},
                                           FieldScene{"winch.json", 1, 2.0f, -15, -5, 30},
                                           FieldScene{"range.json", 0, 1.4f, -15, -120, 90}),
                         [](const ::testing::TestParamInfo<FieldScene>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace aloft
