#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/RangeTarget.h"
#include "platform/core/Quat.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Holds one key between two times of the run.
struct HeldKey : InputBackend {
    std::string key;
    double from = 1e9, to = 1e9;
    bool down = false;
    // Sends events only on a change, so a held key gives one KeyDown however often it is polled.
    // The start time is included and the end time is not.
    void Poll(Input& input, double t) override {
        const bool want = t >= from && t < to;
        if (want && !down) input.KeyDown(key);
        if (!want && down) input.KeyUp(key);
        down = want;
    }
};

struct Range {
    test::SceneFixture f;
    HeldKey key;
    Range(const std::string& k, double from, double to) {
        key.key = k;
        key.from = from;
        key.to = to;
        f.engine.SetInputBackend(&key);
        f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/range.json");
        f.Start();
    }
    Scene& s() { return f.scene(); }
    const RigidBody& Trainer() {
        return *s().FindPath("Aircraft/Trainer/Fuselage")->GetComponent<RigidBody>();
    }
    // Skips inactive roots and those already being destroyed, so only projectiles in play count.
    std::vector<SceneNode*> Live(const char* name) {
        std::vector<SceneNode*> out;
        for (SceneNode* root : s().roots())
            if (root->name() == name && root->activeInHierarchy() && !root->destroying())
                out.push_back(root);
        return out;
    }
};

TEST(RangeFlightTest, TheMissileFindsTheBalloon) {
    Range r("F", 18.0, 18.1);  // one missile, fired as the trainer climbs out
    const Vec3 target = r.s().Find("Target")->position();
    float closest = 1e9f;
    int fired = 0;
    for (int frame = 0; frame < 30 * 50; ++frame) {
        r.f.Frames(1, 0.02f);
        for (SceneNode* m : r.Live("Missile")) {
            closest = std::min(closest, (m->position() - target).Length());
            fired = 1;
        }
    }
    EXPECT_EQ(1, fired);
    // The balloon is 5 m in radius and its hit zone 6 m: the missile is gone on entering it, so
    // the nearest it is seen at a frame's end is the zone's edge and a step of its flight.
    EXPECT_LT(closest, 7.5f);
    EXPECT_TRUE(r.Live("Missile").empty());
    EXPECT_EQ(1, r.s().FindPath("Target/HitZone")->GetComponent<RangeTarget>()->hits());
    const auto& said = r.f.engine.announcements();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().message, "hit: the balloon, by a missile (1 hit)");
}

// A shell sent at the balloon from 30 m: the HUD says so for 3 s, then shows the count; the
// trainer flown into the balloon is a crash, not a hit.
TEST(RangeFlightTest, AHitIsSaidOnTheHudThenCounted) {
    Range r("R", 1e9, 1e9);
    Scene& s = r.s();
    const Text& line = *s.FindPath("RangeInfo/Hits")->GetComponent<Text>();
    r.f.Frames(2, 0.02f);
    EXPECT_EQ(line.text, "No hits yet");
    const Vec3 target = s.Find("Target")->position();
    for (int shot = 1; shot <= 2; ++shot) {
        SceneNode& shell = s.Instantiate(*s.FindPath("Shell"), target + Vec3{0, 0, -30}, Quat{});
        shell.SetActive(true);
        shell.GetComponent<RigidBody>()->SetVelocity({0, 0, 60});
        r.f.Frames(50, 0.02f);
        EXPECT_EQ(line.text, "Hit! A shell struck the balloon (" +
                                 std::string(shot == 1 ? "1 hit" : "2 hits") + ")");
        EXPECT_TRUE(r.Live("Shell").empty()) << "the shell is taken away: it counts once";
    }
    r.f.Frames(150, 0.02f);
    EXPECT_EQ(line.text, "2 hits");
    SceneNode* trainer = s.FindPath("Aircraft/Trainer/Fuselage");
    for (RigidBody* body : trainer->parent()->GetComponentsInChildren<RigidBody>())
        body->SetVelocity({0, 0, 20});
    trainer->parent()->SetPosition(target + Vec3{0, 0, -20});
    r.f.Frames(100, 0.02f);
    EXPECT_EQ(2, s.FindPath("Target/HitZone")->GetComponent<RangeTarget>()->hits());
}

TEST(RangeFlightTest, CannonFireSlowsTheTrainer) {
    // The first window lies far beyond the 7 s flown, so that run never fires and serves as the
    // baseline.
    Range quiet("R", 1e9, 1e9), firing("R", 6.0, 7.0);
    for (int frame = 0; frame < 7 * 50; ++frame) {
        quiet.f.Frames(1, 0.02f);
        firing.f.Frames(1, 0.02f);
    }
    EXPECT_GE(firing.Live("Shell").size(), 4u);
    EXPECT_TRUE(quiet.Live("Shell").empty());
    // Five shots of 0.5 N s take about 2.3 m/s from a 1.1 kg model; the engine gives some back.
    EXPECT_LT(firing.Trainer().velocity().Length(), quiet.Trainer().velocity().Length() - 1.0f);
}

}  // namespace
}  // namespace aloft
