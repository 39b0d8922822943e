/*
 * Checks how WindSound turns the speed of the air past a body into the volume and pitch of looping
 * sources. Rig loads a small scene from JSON text and keeps pointers to the sound and its body, so
 * Make has to run before Fly or Source. Fly sets wind and velocity and runs one frame, after which
 * the tests read the sources. Wind::globalWind is static and outlives each rig, so a test that
 * depends on the wind sets it first.
 */
#include "atmosphere/WindSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atmosphere/Wind.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A body drifting without gravity, with a WindSound of `clips` short tones on a child node (the
// sound finds the body above it).
struct Rig {
    WindSound& Make(int clips) {
        std::string list;
        // Clip k is a tone of frequency 200 + 100k, so three clips get 200, 300 and 400. The
        // separator goes before each entry but the first, which keeps the JSON list valid.
        for (int k = 0; k < clips; ++k)
            list += std::string(k ? ", " : "") + R"({"tone": {"frequency": )" +
                    std::to_string(200 + 100 * k) + R"(, "seconds": 0.1}})";
        f.LoadText(R"({"objects": [{"name": "Glider",
            "components": [{"type": "RigidBody", "useGravity": false}],
            "children": [{"name": "Sound",
                          "components": [{"type": "WindSound", "sfx_Wind": [)" +
                   list + "]}]}]}]}");
        // The sources are there once Start has run, so callers can use Source() as soon as Make
        // returns.
        f.Start();
        sound = f.scene().FindPath("Glider/Sound")->GetComponent<WindSound>();
        body = f.scene().FindPath("Glider")->GetComponent<RigidBody>();
        return *sound;
    }
    // One frame at this velocity through this base wind.
    void Fly(Vec3 velocity, Vec3 wind = {}) {
        // Both values must be in place before the frame that reads them. Leaving out `wind` sets
        // it to zero, so nothing carries over from the previous call.
        Wind::globalWind = wind;
        body->SetVelocity(velocity);
        f.Frames(1);
    }
    const AudioSource& Source(int k) const {
        return *sound->audioSource()[static_cast<size_t>(k)].get();
    }

    test::SceneFixture f;
    WindSound* sound = nullptr;
    RigidBody* body = nullptr;
};

TEST(WindSoundTest, EveryClipGetsALoopingPositionalSourceThatStartsSilent) {
    Rig r;
    r.Make(3);
    ASSERT_EQ(r.sound->audioSource().size(), 3u);
    std::vector<AudioSource*> onNode = r.sound->node().GetComponents<AudioSource>();
    ASSERT_EQ(onNode.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const AudioSource& s = r.Source(k);
        EXPECT_EQ(&s, onNode[static_cast<size_t>(k)]) << "on the sound's own node, in clip order";
        EXPECT_EQ(s.clip, r.sound->sfx_Wind[static_cast<size_t>(k)]);
        EXPECT_TRUE(s.loop);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(s.spatialBlend(), 1.0f);
        EXPECT_EQ(s.minDistance(), 7.0f);
        EXPECT_EQ(s.maxDistance(), 100.0f);
    }
    r.f.Frames(1);  // at rest
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.Source(k).volume(), 0.0f);
}

TEST(WindSoundTest, OneClipTakesTheSquareOfTheAirSpeedAsVolumeAndPitch) {
    Rig r;
    r.Make(1);
    // The expected volume is (air speed / 50) squared and the pitch is 0.6 plus that. At 25 m/s
    // this gives 0.25 and 0.85, at 20 m/s 0.16 and 0.76. The vector (0, -15, 20) also has length
    // 25.
    struct Case {
        Vec3 velocity, wind;
        float volume, pitch;
    } cases[] = {
        {{0, 0, 0}, {}, 0.0f, 0.6f},
        {{25, 0, 0}, {}, 0.25f, 0.85f},
        {{0, -15, 20}, {}, 0.25f, 0.85f},         // any direction: the length counts
        {{10, 0, 0}, {-10, 0, 0}, 0.16f, 0.76f},  // 20 m/s into the wind
        {{5, 0, 3}, {5, 0, 3}, 0.0f, 0.6f},       // drifting with the wind: silence
        {{50, 0, 0}, {}, 1.0f, 1.6f},
    };
    // One rig flies all the cases in turn, so the silent fifth case also shows the volume coming
    // back down.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "velocity x " << c.velocity.x << ", wind x " << c.wind.x);
        r.Fly(c.velocity, c.wind);
        EXPECT_NEAR(r.Source(0).volume(), c.volume, 1e-5f);
        EXPECT_NEAR(r.Source(0).pitch(), c.pitch, 1e-5f);
    }
}

TEST(WindSoundTest, SeveralClipsCrossFadeOverTheirSpeedBands) {
    Rig two;
    two.Make(2);
    two.Fly({25, 0, 0});  // halfway between the two bands
    for (int k = 0; k < 2; ++k) {
        // Half of 50 m/s squares to 0.25, shared equally between the two clips; the pitch is not
        // shared and stays 0.6 + 0.25 on both.
        EXPECT_NEAR(two.Source(k).volume(), 0.125f, 1e-5f);
        EXPECT_NEAR(two.Source(k).pitch(), 0.85f, 1e-5f);
    }

    Rig three;
    three.Make(3);
    // 10 m/s: x = 0.2, g = 0.4 on the scale of three clips; the last is out of reach.
    three.Fly({10, 0, 0});
    // 0.04 is 0.2 squared, and g is 0.2 times the two steps between three clips. The first clip
    // takes 1 - g of the volume and the second takes g.
    EXPECT_NEAR(three.Source(0).volume(), 0.04f * 0.6f, 1e-5f);
    EXPECT_NEAR(three.Source(1).volume(), 0.04f * 0.4f, 1e-5f);
    EXPECT_EQ(three.Source(2).volume(), 0.0f);
    EXPECT_EQ(three.Source(2).pitch(), 1.0f) << "untouched since it was made";
    // 50 m/s: the last band alone; the first is outside its window and keeps its last values.
    three.Fly({50, 0, 0});
    // Left over from the flight at 10 m/s, as is the pitch of 0.6 + 0.04. At 50 m/s g is 2, which
    // gives the last clip everything and the middle one nothing.
    EXPECT_NEAR(three.Source(0).volume(), 0.04f * 0.6f, 1e-5f);
    EXPECT_NEAR(three.Source(0).pitch(), 0.64f, 1e-5f);
    EXPECT_NEAR(three.Source(1).volume(), 0.0f, 1e-5f);
    EXPECT_NEAR(three.Source(2).volume(), 1.0f, 1e-5f);
    EXPECT_NEAR(three.Source(2).pitch(), 1.6f, 1e-5f);
}

TEST(WindSoundTest, WithoutNamedClipsItPlaysTheSynthesisedBank) {
    Rig r;
    r.f.LoadText(R"({"objects": [{"name": "Glider", "components": [
        {"type": "RigidBody", "useGravity": false}, {"type": "WindSound"}]}]})");
    r.f.Start();
    // Make is bypassed here, so `sound` is set by hand for Source(); `body` stays null and Fly
    // cannot be used.
    r.sound = r.f.scene().FindPath("Glider")->GetComponent<WindSound>();
    ASSERT_EQ(r.sound->audioSource().size(), size_t(WindSound::kBankClips));
    const auto& bank = WindSound::Bank();
    for (int k = 0; k < WindSound::kBankClips; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(r.Source(k).clip, nullptr);
        EXPECT_EQ(r.Source(k).clip, bank[static_cast<size_t>(k)]) << "made once and shared";
        EXPECT_GE(r.Source(k).clip->length(), 1.0);
    }
}

TEST(WindSoundTest, WithoutABodyItWarnsAndStaysSilent) {
    test::SceneFixture f;
    // The capture starts before the scene is loaded, so a warning from loading or from Start is
    // caught.
    Log::Capture log;
    f.LoadText(R"({"objects": [{"name": "Loose", "components": [{"type": "WindSound"}]}]})");
    f.Start();
    // With a body at rest this wind would give a volume of 0.16, so the silence below comes from
    // the missing body and not from calm air.
    Wind::globalWind = {20, 0, 0};
    f.Frames(2);
    EXPECT_TRUE(log.Contains("no RigidBody"));
    for (AudioSource* s : f.scene().FindPath("Loose")->GetComponents<AudioSource>())
        EXPECT_EQ(s->volume(), 0.0f);
}

}  // namespace
}  // namespace aloft
