/*
 * Drives the OpenAL backend through successive Submit calls on a null device and watches its
 * source, buffer and playing counts. The driver variable must be set before Create opens the
 * device.
 */
#include "platform/audio/openal/OpenALBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Log.h"

namespace aloft {
namespace {

TEST(OpenALBackendTest, PlaysPausesAndReleasesVoicesOnASilentDevice) {
    // A silent device that every machine has; a real one is not wanted in tests.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // Starts before Create so that the skip message can say why no device opened.
    Log::Capture log;
    std::unique_ptr<AudioBackend> backend = OpenALBackend::Create();
    auto* al = dynamic_cast<OpenALBackend*>(backend.get());
    // The cast gives null for a missing backend and for one of another type, and either skips the
    // test.
    if (!al) GTEST_SKIP() << "no OpenAL device even with the null driver: " << log.text();

    auto clip = std::make_shared<AudioClip>();
    clip->samples = ClipSynth::Tone(440, 0.5f, ClipSynth::Shape::Sine, 44100);
    auto voice = [&](uint64_t id, float pitch) {
        AudioBackend::Voice v;
        v.id = id;
        v.clip = clip;
        v.loop = true;
        v.playing = true;
        v.pitch = pitch;
        v.gain = 0.5f;
        v.spatialBlend = 1.0f;
        v.direction = {1, 0, 0};
        v.startFrame = 1000;
        return v;
    };
    AudioBackend::Listener listener;
    al->Submit(listener, {voice(1, 1.0f), voice(2, 1.0f)}, 1.0 / 60);
    EXPECT_EQ(al->sourceCount(), 2);
    EXPECT_EQ(al->bufferCount(), 1);  // one clip, shared
    EXPECT_EQ(al->playingCount(), 2);

    al->Submit(listener, {voice(1, 1.0f), voice(2, 0.0f)}, 1.0 / 60);  // pitch 0 holds
    EXPECT_EQ(al->playingCount(), 1);
    al->Submit(listener, {voice(1, 1.0f), voice(2, 1.0f)}, 1.0 / 60);
    EXPECT_EQ(al->playingCount(), 2);

    // Each Submit carries the full set of voices, so an empty list drops both sources, and the
    // buffer goes once no voice uses its clip.
    al->Submit(listener, {}, 1.0 / 60);
    EXPECT_EQ(al->sourceCount(), 0);
    EXPECT_EQ(al->bufferCount(), 0);
    EXPECT_FALSE(log.Contains("OpenAL error")) << log.text();
}

}  // namespace
}  // namespace aloft
