#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "tests/platform/audio/SignalMeasure.h"

namespace aloft {
namespace {

constexpr int kRate = 44100;

std::shared_ptr<AudioClip> Tone(float frequency, int rate = kRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->samples = ClipSynth::Tone(frequency, 1, ClipSynth::Shape::Sine, rate);
    return clip;
}

// Renders `seconds` in blocks of 1/60 s the way the AudioSystem drives a voice: the play
// position advances by block length x pitch x the clip's rate.
std::vector<float> Render(AudioMixer& mixer, AudioBackend::Voice v, double seconds,
                          float gainAfterHalf = -1.0f) {
    std::vector<float> out;
    const int blocks = static_cast<int>(std::lround(seconds * 60));
    const int count = mixer.sampleRate() / 60;
    for (int b = 0; b < blocks; ++b) {
        if (gainAfterHalf >= 0.0f && b == blocks / 2) v.gain = gainAfterHalf;
        v.frames = v.pitch * v.clip->sampleRate / 60.0;
        mixer.Render({v}, count, out);
        v.startFrame = std::fmod(v.startFrame + v.frames, v.clip->frameCount());
    }
    return out;
}

AudioBackend::Voice Playing(std::shared_ptr<AudioClip> clip, float pitch = 1.0f,
                            float gain = 1.0f) {
    AudioBackend::Voice v;
    v.id = 1;
    v.clip = std::move(clip);
    v.loop = true;
    v.playing = true;
    v.pitch = pitch;
    v.gain = gain;
    return v;
}

TEST(AudioMixerTest, InverseClampedDistanceGain) {
    struct Case {
        float distance, min, max, gain;
    } cases[] = {
        {1, 1, 10, 1},     {2, 1, 10, 0.5f}, {5, 1, 10, 0.2f}, {9, 1, 10, 1 / 9.0f},
        {20, 1, 10, 0.1f}, {0.2f, 1, 10, 1}, {0, 1, 10, 1},    {120, 60, 5000, 0.5f},
        {5, 2, 1, 1},  // a maximum below the minimum counts as the minimum
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioSystem::DistanceGain(c.distance, c.min, c.max), c.gain, 1e-6f)
            << c.distance << " m, " << c.min << ".." << c.max;
}

TEST(AudioMixerTest, PitchScalesTheFrequencyAtAnyClipRate) {
    struct Case {
        float pitch;
        int clipRate;
        double expected;
    } cases[] = {
        {1, kRate, 440}, {2, kRate, 880}, {0.5f, kRate, 220}, {1, 22050, 440}, {2, 22050, 880}};
    for (const Case& c : cases) {
        AudioMixer mixer(kRate, 1);
        std::vector<float> out = Render(mixer, Playing(Tone(440, c.clipRate), c.pitch), 1.0);
        ASSERT_EQ(out.size(), size_t(kRate));
        EXPECT_NEAR(test::ZeroCrossingFrequency(out, kRate), c.expected, 0.05)
            << "pitch " << c.pitch << ", clip at " << c.clipRate << " Hz";
        EXPECT_NEAR(test::Rms(out), std::sqrt(0.5), 1e-3);
    }
}

TEST(AudioMixerTest, ConstantPowerPanIsUnityAtTheCentre) {
    float l, r;
    AudioMixer::PanGains(0, l, r);
    EXPECT_EQ(l, 1.0f);
    EXPECT_EQ(r, 1.0f);
    AudioMixer::PanGains(1, l, r);
    EXPECT_NEAR(l, 0.0f, 1e-6f);
    EXPECT_NEAR(r, std::sqrt(2.0f), 1e-6f);
    for (float pan : {-1.0f, -0.3f, 0.6f}) {
        AudioMixer::PanGains(pan, l, r);
        EXPECT_NEAR(l * l + r * r, 2.0f, 1e-5f) << pan;
        EXPECT_EQ(pan<0, l> r) << pan;
    }

    AudioMixer mixer(kRate, 2);
    AudioBackend::Voice v = Playing(Tone(440), 1.0f, 0.5f);
    v.pan = -1.0f;
    std::vector<float> out = Render(mixer, v, 0.5);
    EXPECT_NEAR(test::Rms(test::Channel(out, 2, 0)), 0.5, 1e-3);  // √2 x 0.5 x the sine's 1/√2
    EXPECT_NEAR(test::Peak(test::Channel(out, 2, 1)), 0.0, 1e-6);
}

TEST(AudioMixerTest, VolumeStepsGlideAndEndedClipsFallSilent) {
    // Started a quarter period in, so the step at 0.25 s falls on a crest of the wave.
    AudioBackend::Voice crest = Playing(Tone(440));
    crest.startFrame = 25;
    AudioMixer mixer(kRate, 1);
    std::vector<float> tone = Render(mixer, crest, 0.5);
    ASSERT_GT(std::fabs(tone[kRate / 4]), 0.99f);
    AudioMixer stepped(kRate, 1);
    std::vector<float> out = Render(stepped, crest, 0.5, 0.0f);
    // The drop to 0 takes a block instead of one sample: no step bigger than the tone's own.
    EXPECT_LE(test::LargestStep(out), test::LargestStep(tone) * 1.001);
    EXPECT_NEAR(test::Peak(std::vector<float>(out.end() - kRate / 10, out.end())), 0.0, 1e-6);

    // A clip that does not loop is silent after its last frame, even if the voice goes on.
    AudioMixer once(kRate, 1);
    AudioBackend::Voice v = Playing(Tone(440));
    v.loop = false;
    v.startFrame = kRate - 100;
    v.frames = 735;
    std::vector<float> tail;
    once.Render({v}, 735, tail);
    EXPECT_GT(test::Peak(std::vector<float>(tail.begin(), tail.begin() + 90)), 0.1);
    EXPECT_EQ(test::Peak(std::vector<float>(tail.begin() + 101, tail.end())), 0.0);
}

}  // namespace
}  // namespace aloft
