#include "ai/Weapons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A gun on a body flying at 40 m/s along +z in empty space, its shell template put aside.
constexpr const char* kGun = R"({"settings": {"gravity": [0, 0, 0]}, "objects": [
    {"name": "Shell", "active": false, "components": [
      {"type": "RigidBody", "mass": 2}, {"type": "SphereCollider", "radius": 0.05},
      {"type": "ProjDestroy"}]},
    {"name": "Plane", "components": [
      {"type": "RigidBody", "mass": 100, "velocity": [0, 0, 40]},
      {"type": "Cannon", "projectile": {"ref": "Shell"}}]}]})";

int Shells(const Scene& s) {
    int n = 0;
    for (SceneNode* root : s.roots())
        if (root->name() == "Shell" && root->activeInHierarchy() && !root->destroying()) ++n;
    return n;
}

TEST(CannonTest, HeldKeyFiresOncePerReloadWithRecoil) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kGun);
    f.Start();
    f.input.KeyDown("R");
    f.Frames(1, 0.02f);  // the game clock has not reached the reload interval yet
    EXPECT_EQ(0, Shells(s));
    f.Frames(49, 0.02f);  // one second held
    EXPECT_GE(Shells(s), 4);
    EXPECT_LE(Shells(s), 5);
    f.input.KeyUp("R");
    const int fired = Shells(s);
    f.Frames(50, 0.02f);
    EXPECT_EQ(fired, Shells(s));

    // Each shell leaves at the gun's speed then plus 300 N s / 2 kg; the gun loses 300 N s a
    // shot, so each shell is 3 m/s slower than the one before.
    const RigidBody* gun = s.Find("Plane")->GetComponent<RigidBody>();
    EXPECT_NEAR(40.0f - 3.0f * fired, gun->velocity().z, 1e-2f);
    float fastest = 0.0f, slowest = 1e9f;
    for (SceneNode* root : s.roots()) {
        if (root->name() != "Shell" || !root->activeInHierarchy()) continue;
        const float v = root->GetComponent<RigidBody>()->velocity().z;
        slowest = std::min(slowest, v);
        fastest = std::max(fastest, v);
    }
    EXPECT_NEAR(190.0f, fastest, 1e-2f);  // the first, from 40 m/s
    EXPECT_NEAR(190.0f - 3.0f * (fired - 1), slowest, 1e-2f);
}

// A press let go before the frame reads it (a quick tap, a key from a script): still one shot,
// as the missile's F is usually pressed.
TEST(CannonTest, ATapShorterThanAFrameFiresOneShot) {
    struct QuickTap : InputBackend {
        bool due = false;
        void Poll(Input& input, double) override {
            if (!due) return;
            input.KeyDown("R");
            input.KeyUp("R");
            due = false;
        }
    } tap;
    test::SceneFixture f;
    Scene& s = f.LoadText(kGun);
    f.engine.SetInputBackend(&tap);
    f.Start();
    f.Frames(50, 0.02f);
    tap.due = true;
    f.Frames(1, 0.02f);
    EXPECT_EQ(1, Shells(s));
    f.Frames(50, 0.02f);
    EXPECT_EQ(1, Shells(s)) << "not held: one shot only";
}

// The frame steps are floats: at every rate the clock reaches each multiple of 0.2 s only to
// within a rounding, and a shot that slips to the next frame each time makes 4 a second. An
// hour into a flight a float of the clock is a quarter of a millisecond coarse.
TEST(CannonTest, OneSecondHeldFiresFiveShotsExactlyTheIntervalApartAtAnyFrameRate) {
    struct Case {
        int fps;
        double from;  // game time when R goes down, the last shot then
    };
    for (const Case c :
         {Case{30, 0.0}, Case{50, 0.0}, Case{60, 0.0}, Case{100, 0.0}, Case{100, 3600.0}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps from " << c.from << " s");
        test::SceneFixture f;
        Scene& s = f.LoadText(kGun);
        f.Start();
        f.engine.time().time = c.from;
        s.Find("Plane")->GetComponent<Cannon>()->prevShotTime = static_cast<float>(c.from);
        f.input.KeyDown("R");
        std::vector<double> shotAt;
        for (int frame = 0; frame < c.fps; ++frame) {
            f.Frames(1, 1.0f / static_cast<float>(c.fps));
            if (Shells(s) > static_cast<int>(shotAt.size()))
                shotAt.push_back(f.engine.time().time - c.from);
            ASSERT_EQ(static_cast<int>(shotAt.size()), Shells(s)) << "one shot a frame at most";
        }
        ASSERT_EQ(5u, shotAt.size());
        const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
        for (size_t i = 0; i < shotAt.size(); ++i) EXPECT_NEAR(expected[i], shotAt[i], 1e-6) << i;
    }
}

std::string StartError(const std::string& text) {
    test::SceneFixture f;
    f.LoadText(text, "guns.json");
    try {
        f.Start();
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "guns.json");
        return e.jsonPath() + ": " + e.message();
    }
    return "started";
}

// Each copy of a projectile that holds its cannon fires copies of itself: without end.
TEST(CannonTest, AProjectileThatHoldsTheCannonIsRefusedAtLoad) {
    struct Case {
        const char* what;
        const char* scene;
        const char* error;
    };
    const Case cases[] = {
        {"its own object",
         R"({"objects": [{"name": "Plane", "components": [{"type": "RigidBody"},
             {"type": "Cannon", "projectile": {"ref": "Plane"}}]}]})",
         "/objects/0/components/1/projectile: Cannon on 'Plane': the projectile 'Plane' holds "
         "this Cannon: every shot would fire shots"},
        {"the aircraft above the gun",
         R"({"objects": [{"name": "Plane", "components": [{"type": "RigidBody"}], "children": [
             {"name": "Gun", "components": [{"type": "Cannon", "projectile": {"ref": "Plane"}}]}]}]})",
         "/objects/0/children/0/components/0/projectile: Cannon on 'Plane/Gun': the projectile "
         "'Plane' holds this Cannon: every shot would fire shots"},
        {"through a second cannon: A shoots B, whose cannon shoots A",
         R"({"objects": [
             {"name": "A", "components": [{"type": "Cannon", "projectile": {"ref": "B"}}]},
             {"name": "B", "active": false,
              "components": [{"type": "Cannon", "projectile": {"ref": "A"}}]}]})",
         "/objects/0/components/0/projectile: Cannon on 'A': the projectile 'B' holds this "
         "Cannon: every shot would fire shots"},
        {"a shell beside the aircraft", kGun, "started"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, StartError(c.scene)) << c.what;
}

TEST(CannonTest, AProjectileSetToTheAircraftInFlightDoesNotFire) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kGun);
    f.Start();
    s.Find("Plane")->GetComponent<Cannon>()->projectile = s.Find("Plane");
    Log::Capture log;
    f.input.KeyDown("R");
    f.Frames(50, 0.02f);
    EXPECT_EQ(2, s.nodeCount()) << "no copies";
    EXPECT_EQ(1, log.count()) << log.text();
    EXPECT_TRUE(log.Contains("the projectile 'Plane' holds this Cannon")) << log.text();
}

TEST(CannonTest, ShellsExpireAfterSevenSecondsOfGameTime) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kGun);
    f.Start();
    f.input.KeyDown("R");
    f.Frames(11, 0.02f);  // one shot at 0.2 s
    f.input.KeyUp("R");
    ASSERT_EQ(1, Shells(s));
    f.Frames(345, 0.02f);  // 7.1 s: 6.9 s old
    EXPECT_EQ(1, Shells(s));
    f.Frames(10, 0.02f);
    EXPECT_EQ(0, Shells(s));
}

TEST(MissileTest, PushBuildsUpAndItReachesItsTarget) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"settings": {"gravity": [0, 0, 0]}, "objects": [
        {"name": "Target", "position": [150, 0, 300]},
        {"name": "Missile", "components": [
          {"type": "RigidBody", "mass": 1, "drag": 0.3},
          {"type": "Missile", "target": {"ref": "Target"}, "forceGain": 40,
           "offset": [0, 0, 0.5]}]}]})");
    f.Start();
    Missile* m = s.Find("Missile")->GetComponent<Missile>();
    f.Frames(1, 0.02f);
    EXPECT_NEAR(0.02f, m->tdLP.Length(), 1e-4f);  // from rest: the first frame barely pushes
    const SceneNode* missile = s.Find("Missile");
    float closest = 1e9f;
    for (int i = 0; i < 60 * 50; ++i) {
        f.Frames(1, 0.02f);
        closest = std::min(closest, (missile->position() - Vec3{150, 0, 300}).Length());
    }
    EXPECT_LT(closest, 5.0f);
}

}  // namespace
}  // namespace aloft
