/*
 * Drives AudioSource components through a real scene and checks both their own state and the
 * voices they hand to the audio system. Load builds a scene with a listener at the origin plus the
 * given sources, frames are stepped at 1/60 s, and the results are read from a null backend that
 * mirrors the submitted voices. Play times are therefore counted in frames, while gain and pan are
 * read from the mirrored voice. The master volume is a static of AudioListener, shared by every
 * source.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A listener at the origin facing +z and sources described in JSON.
class AudioSourceTest : public ::testing::Test {
protected:
    // `objects` follows a comma in the array, so it must hold at least one object and no trailing
    // comma. The "tone" clip lasts 0.5 s and "short" 0.1 s, which the timing checks below count
    // on.
    void Load(const std::string& objects) {
        f_.LoadText(R"({"assets": {"clips": {"tone": {"tone": {"frequency": 440, "seconds": 0.5}},
                                             "short": {"tone": {"frequency": 440, "seconds": 0.1}}}},
                        "objects": [{"name": "Camera", "components": [{"type": "AudioListener"}]}, )" +
                    objects + "]}");
        f_.Start();
    }
    AudioSource& Source(const std::string& path) {
        return *f_.scene().FindPath(path)->GetComponent<AudioSource>();
    }
    const NullAudioBackend& Heard() { return f_.scene().GetService<AudioSystem>()->mirror(); }
    // Needs a frame to have run since the last change, because voices are submitted as frames are
    // stepped.
    const AudioBackend::Voice& Voice(const std::string& path) {
        const AudioBackend::Voice* v = Heard().Find(Source(path).voiceId());
        EXPECT_TRUE(v) << path << " was not submitted";
        // Stands in for a missing voice, so the test records the failure above and carries on
        // instead of dereferencing null.
        static AudioBackend::Voice none;
        return v ? *v : none;
    }

    test::SceneFixture f_;
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnlySourcesWithAClip) {
    Load(R"({"name": "A", "components": [{"type": "AudioSource", "clip": "tone", "loop": true}]},
            {"name": "B", "components": [{"type": "AudioSource", "clip": "tone", "playOnAwake": false}]},
            {"name": "C", "components": [{"type": "AudioSource"}]})");
    f_.Frames(1, kDt);
    EXPECT_TRUE(Source("A").isPlaying());
    EXPECT_FALSE(Source("B").isPlaying());
    EXPECT_FALSE(Source("C").isPlaying());
    // Sources that aren't playing are submitted too, even the one without a clip; only A counts as
    // audible.
    EXPECT_EQ(Heard().voices().size(), 3u);
    EXPECT_EQ(Heard().audibleCount(), 1);
    EXPECT_FLOAT_EQ(Voice("A").gain, 1.0f);
    EXPECT_NEAR(Source("A").time(), kDt, 1e-6);
}

TEST_F(AudioSourceTest, PlayPauseStopAndTheEndOfAClip) {
    Load(R"({"name": "Once", "components": [{"type": "AudioSource", "clip": "short"}]},
            {"name": "Loop", "components": [{"type": "AudioSource", "clip": "short", "loop": true}]})");
    f_.Frames(3, kDt);
    AudioSource& once = Source("Once");
    EXPECT_NEAR(once.time(), 3 * kDt, 1e-6);

    once.Pause();
    f_.Frames(2, kDt);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(once.isPaused());
    // Two frames passed while paused, yet the position stays at three frames. The voice is still
    // submitted, with its gain at 0.
    EXPECT_NEAR(once.time(), 3 * kDt, 1e-6);
    EXPECT_FLOAT_EQ(Voice("Once").gain, 0.0f);

    once.Play();  // resumes
    f_.Frames(1, kDt);
    EXPECT_NEAR(once.time(), 4 * kDt, 1e-6);

    once.Stop();
    // Stop rewinds at once, without waiting for a frame, where Pause keeps the position.
    EXPECT_EQ(once.time(), 0.0);
    once.Play();
    f_.Frames(7, kDt);  // 0.117 s: past the 0.1 s clip
    // Reaching the end of a clip that doesn't loop leaves the source as Stop does: not playing and
    // back at 0.
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0);
    EXPECT_TRUE(Source("Loop").isPlaying());
    // The looping source ran through all 3 + 2 + 1 + 7 = 13 frames, 0.2167 s, which wraps twice
    // round the 0.1 s clip to 0.0167 s.
    EXPECT_NEAR(Source("Loop").time(), std::fmod(13.0 * kDt, 0.1), 1e-6);

    // A seek before Play is kept; Play on a playing source starts over.
    once.SetTime(0.05);
    once.Play();
    f_.Frames(1, kDt);
    EXPECT_NEAR(once.time(), 0.05 + kDt, 1e-6);
    once.Play();
    EXPECT_EQ(once.time(), 0.0);
}

TEST_F(AudioSourceTest, PitchScalesThePlayRateAndAtZeroOrBelowHoldsIt) {
    Load(
        R"({"name": "A", "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "pitch": 2}]})");
    AudioSource& a = Source("A");
    f_.Frames(3, kDt);
    // Three frames at double pitch move the position by six frames' worth.
    EXPECT_NEAR(a.time(), 6 * kDt, 1e-6);
    // Both values hold the position rather than playing backwards. The source still reports
    // playing, but its voice has no gain and advances by no frames.
    for (float held : {0.0f, -0.7f}) {
        a.SetPitch(held);
        f_.Frames(4, kDt);
        EXPECT_NEAR(a.time(), 6 * kDt, 1e-6);
        EXPECT_TRUE(a.isPlaying());
        EXPECT_TRUE(Voice("A").playing);
        EXPECT_FLOAT_EQ(Voice("A").gain, 0.0f);
        EXPECT_EQ(Voice("A").frames, 0.0);
    }
    a.SetPitch(1.0f);
    f_.Frames(1, kDt);
    // Goes on from the held position: six frames' worth plus one at normal pitch.
    EXPECT_NEAR(a.time(), 7 * kDt, 1e-6);
    EXPECT_FLOAT_EQ(Voice("A").gain, 1.0f);
}

TEST_F(AudioSourceTest, ValuesAreClampedAndNaNIsIgnoredWithOneWarning) {
    Load(
        R"({"name": "A", "components": [{"type": "AudioSource", "clip": "tone", "volume": 0.5}]})");
    AudioSource& a = Source("A");
    a.SetVolume(2.0f);
    EXPECT_EQ(a.volume(), 1.0f);
    a.SetVolume(-1.0f);
    EXPECT_EQ(a.volume(), 0.0f);
    a.SetPitch(1000.0f);
    EXPECT_EQ(a.pitch(), AudioSource::kMaxPitch);
    a.SetPitch(-1000.0f);
    EXPECT_EQ(a.pitch(), -AudioSource::kMaxPitch);
    a.SetSpatialBlend(3.0f);
    EXPECT_EQ(a.spatialBlend(), 1.0f);
    a.SetMinDistance(-5.0f);
    EXPECT_EQ(a.minDistance(), AudioSource::kMinDistanceFloor);
    // Infinity is clamped like any large number; only NaN is ignored.
    a.SetMaxDistance(std::numeric_limits<float>::infinity());
    EXPECT_EQ(a.maxDistance(), AudioSource::kMaxDistanceCeiling);
    a.SetTime(99.0);
    // A seek past the end lands inside the 0.5 s clip.
    EXPECT_LT(a.time(), 0.5);

    // Values away from the limits, so that a NaN turned into a limit or a default would show.
    a.SetVolume(0.25f);
    a.SetPitch(1.5f);
    // Captures only from here, so the clamping above can't add to the count.
    Log::Capture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with both limits, so an ordinary clamp would let it through. The three
    // bad calls together give one warning, which names the node.
    a.SetVolume(nan);
    a.SetPitch(nan);
    a.SetSpatialBlend(nan);
    EXPECT_EQ(a.volume(), 0.25f);
    EXPECT_EQ(a.pitch(), 1.5f);
    EXPECT_EQ(a.spatialBlend(), 1.0f);
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.Contains("'A'")) << log.text();
}

TEST_F(AudioSourceTest, MasterVolumeScalesEverySourceAndZeroSilencesThem) {
    Load(
        R"({"name": "A", "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "volume": 0.5}]})");
    AudioListener::volume = 0.5f;
    f_.Frames(1, kDt);
    // Source volume times master volume: 0.5 x 0.5.
    EXPECT_FLOAT_EQ(Voice("A").gain, 0.25f);
    AudioListener::volume = 0.0f;
    f_.Frames(1, kDt);
    EXPECT_EQ(Heard().audibleCount(), 0);
    EXPECT_TRUE(Source("A").isPlaying());  // muted, not stopped: the clip runs on
    EXPECT_NEAR(Source("A").time(), 2 * kDt, 1e-6);

    Log::Capture log;
    AudioListener::volume = std::numeric_limits<float>::quiet_NaN();
    f_.Frames(2, kDt);
    // The last good value is the 0 set above, so the sources stay silent. Two frames read the NaN
    // but only one warning is logged.
    EXPECT_EQ(Heard().listener().masterVolume, 0.0f);  // the last good value
    EXPECT_EQ(log.count(), 1);
    AudioListener::volume = 7.0f;
    f_.Frames(1, kDt);
    // A master volume of 7 counts as 1, which leaves the source's own 0.5.
    EXPECT_FLOAT_EQ(Voice("A").gain, 0.5f);
}

TEST_F(AudioSourceTest, PositionalSourcesFadeWithDistanceAndPanAlongTheListenersRight) {
    Load(R"({"name": "Near", "position": [0, 0, 0.5],
             "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "spatialBlend": 1,
                             "minDistance": 1, "maxDistance": 10}]},
            {"name": "Right", "position": [2, 0, 0],
             "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "spatialBlend": 1,
                             "maxDistance": 10, "minDistance": 1}]},
            {"name": "Half", "position": [2, 0, 0],
             "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "spatialBlend": 0.5}]},
            {"name": "Flat", "position": [0, 0, 20],
             "components": [{"type": "AudioSource", "clip": "tone", "loop": true, "maxDistance": 10}]})");
    f_.Frames(1, kDt);
    // Inside minDistance there is no fading: 0.5 m counts as 1 m.
    EXPECT_FLOAT_EQ(Voice("Near").gain, 1.0f);
    // Beyond minDistance the gain is minDistance / distance, here 1 / 2.
    EXPECT_FLOAT_EQ(Voice("Right").gain, 0.5f);
    EXPECT_FLOAT_EQ(Voice("Right").pan, 1.0f);
    EXPECT_FLOAT_EQ(Voice("Half").gain, 0.75f);  // halfway between 1 and 0.5
    // The blend scales the pan as well: half of the full 1.0 to the right.
    EXPECT_FLOAT_EQ(Voice("Half").pan, 0.5f);
    // Twice its maxDistance away, yet at full gain, since the blend defaults to 0.
    EXPECT_FLOAT_EQ(Voice("Flat").gain, 1.0f);  // 2D: no fading
    EXPECT_FLOAT_EQ(Voice("Flat").pan, 0.0f);

    // Turned to face -z, the listener hears the source on its left.
    f_.scene().FindPath("Camera")->SetEulerAngles({0, 180, 0});
    f_.Frames(1, kDt);
    EXPECT_NEAR(Voice("Right").pan, -1.0f, 1e-6f);
    // The source hasn't moved from x = +2, so the direction is given relative to the listener, not
    // the world.
    EXPECT_NEAR(Voice("Right").direction.x, -1.0f, 1e-6f);
}

TEST_F(AudioSourceTest, HiddenAndDestroyedSourcesAreNotHeard) {
    Load(R"({"name": "A", "components": [{"type": "AudioSource", "clip": "tone", "loop": true}]},
            {"name": "B", "components": [{"type": "AudioSource", "clip": "tone", "loop": true}]})");
    f_.Frames(1, kDt);
    // Read before B is destroyed, because Source looks the node up by path and dereferences it.
    uint64_t b = Source("B").voiceId();
    f_.scene().FindPath("A")->SetActive(false);
    f_.scene().Destroy(*f_.scene().FindPath("B"));
    f_.Frames(2, kDt);
    // A hidden source is not submitted at all, unlike a paused or muted one, which stays in the
    // list with a gain of 0.
    EXPECT_TRUE(Heard().voices().empty());
    EXPECT_FALSE(Heard().Find(b));
    f_.scene().FindPath("A")->SetActive(true);
    f_.Frames(1, kDt);
    // One frame before hiding and one after; the two in between don't count.
    EXPECT_NEAR(Source("A").time(), 2 * kDt, 1e-6);  // held while hidden
}

}  // namespace
}  // namespace aloft
