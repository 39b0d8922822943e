#include "instruments/Vario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A weightless body with a Vario on a child node; `fields` are the Vario's.
struct Rig {
    test::SceneFixture f;
    Vario* vario = nullptr;
    RigidBody* body = nullptr;

    explicit Rig(const std::string& fields = "") {
        f.LoadText(R"({"objects": [{"name": "Glider",
            "components": [{"type": "RigidBody", "useGravity": false}],
            "children": [{"name": "Vario", "components": [{"type": "Vario")" +
                   (fields.empty() ? "" : ", " + fields) + "}]}]}]}");
        f.Start();
        vario = f.scene().FindPath("Glider/Vario")->GetComponent<Vario>();
        body = f.scene().FindPath("Glider")->GetComponent<RigidBody>();
    }
    const AudioSource& Source() const { return *vario->audioSource(); }
    void Fly(float vy, int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            body->SetVelocity({0, vy, 10});
            f.Frames(1, dt);
        }
    }
};

TEST(VarioTest, PlaysItsToneLoopedAndSilentFromTheStart) {
    Rig r;
    const AudioSource& s = r.Source();
    EXPECT_EQ(&s.node(), &r.vario->node());
    EXPECT_EQ(s.clip, Vario::DefaultTone()) << "no clip authored: the synthesised tone";
    EXPECT_TRUE(s.loop);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.spatialBlend(), 0.0f);
    EXPECT_EQ(s.volume(), 0.0f);
}

TEST(VarioTest, SilentInTheDeadZoneSteadyInASinkOnAtOnceInAClimb) {
    struct Case {
        float vy;
        float volume;  // after one frame from level flight
    } cases[] = {
        {0.0f, 0.0f},                   // dead zone includes 0
        {-0.5f, 0.0f},                  // inside the dead zone
        {-1.0f, 0.0f},                  // its edge
        {-2.0f, 0.5f},                  // steady tone at volumeGain
        {-4.99f, 0.5f}, {-5.0f, 0.0f},  // at the sink limit the tone stops
        {-8.0f, 0.0f},                  // and beyond it (clamped to the limit)
        {0.01f, 0.5f},                  // any climb beeps, the first beep at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        Rig r;
        r.Fly(0.0f, 90);  // level long enough for any half-period to have passed
        r.Fly(c.vy);
        EXPECT_EQ(r.Source().volume(), c.volume);
        r.Fly(c.vy, 30);  // a sink holds its tone; a climb of 0.01 m/s is still in its first beep
        EXPECT_EQ(r.Source().volume(), c.volume);
    }
}

// Lengths of the runs of sound and silence over `seconds` of a steady climb at 200 frames a
// second, the first run (cut by the start) left out.
std::vector<float> Runs(Rig& r, float vy, float seconds) {
    const float dt = 0.005f;
    std::vector<float> runs;
    bool on = r.Source().volume() > 0.0f;
    float length = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
        r.Fly(vy, 1, dt);
        const bool now = r.Source().volume() > 0.0f;
        if (now != on) {
            runs.push_back(length);
            length = 0.0f;
            on = now;
        }
        length += dt;
    }
    if (!runs.empty()) runs.erase(runs.begin());
    return runs;
}

TEST(VarioTest, ClimbBeepsAreOnAndOffForHalfAPeriodThatShortensWithTheClimb) {
    struct Case {
        float vy;
        float halfPeriod;  // 1 / ((v + 0.9) x freqGain), to the next frame
    } cases[] = {
        {1.0f, 1.0f / 1.9f},   {0.01f, 1.0f / 0.91f}, {4.0f, 1.0f / 4.9f},
        {10.0f, 1.0f / 10.9f}, {20.0f, 1.0f / 10.9f},  // clamped to max: no faster than 10 m/s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        Rig r;
        r.Fly(0.0f, 5, 0.005f);
        const std::vector<float> runs = Runs(r, c.vy, 6.0f);
        ASSERT_GE(runs.size(), 3u);
        for (float run : runs) EXPECT_NEAR(run, c.halfPeriod, 0.0051f);
    }
    Rig doubled(R"("freqGain": 2)");
    for (float run : Runs(doubled, 1.0f, 4.0f)) EXPECT_NEAR(run, 0.5f / 1.9f, 0.0051f);
}

TEST(VarioTest, PitchFollowsTheClampedSpeedAboveAFloor) {
    struct Case {
        const char* fields;
        float vy, pitch;
    } cases[] = {
        {R"("beepPitchOffset": 1, "beepPitchGain": 0.1)", 5, 1.5f},
        {R"("beepPitchOffset": 1, "beepPitchGain": 0.1)", 20, 2.0f},   // held at max
        {R"("beepPitchOffset": 1, "beepPitchGain": 0.1)", -3, 0.7f},   // sinking: lower
        {R"("beepPitchOffset": 1, "beepPitchGain": 0.1)", -20, 0.5f},  // held at min
        {"", 3, 3.0f},                                                 // defaults: the speed
        {"", 0, 0.25f},  // would be 0: the floor, still a tone
        {"", -3, 0.25f},
        {R"("pitchFloor": 0.5)", 0.2f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " at " + std::to_string(c.vy));
        Rig r(c.fields);
        r.Fly(c.vy);
        EXPECT_NEAR(r.Source().pitch(), c.pitch, 1e-5);
    }
}

TEST(VarioTest, LeavingTheDeadZoneOrASinkTheClimbStartsWithATone) {
    for (float before : {0.0f, -3.0f}) {
        SCOPED_TRACE(before);
        Rig r;
        r.Fly(2.0f, 30);  // beeping, in whatever phase
        r.Fly(before, 60);
        EXPECT_TRUE(r.vario->prevState());
        r.Fly(2.0f);
        EXPECT_EQ(r.Source().volume(), 0.5f) << "the first switch of a climb turns the tone on";
    }
}

}  // namespace
}  // namespace aloft
