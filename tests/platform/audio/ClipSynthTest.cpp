#include "platform/audio/ClipSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/platform/audio/SignalMeasure.h"

namespace aloft {
namespace {

using Shape = ClipSynth::Shape;
using Color = ClipSynth::NoiseColor;
constexpr int kRate = 44100;

double SeamStep(const std::vector<float>& s) {
    return std::fabs(double(s.front()) - s.back());
}

TEST(ClipSynthTest, TonesHaveTheirFrequencyAndWholePeriods) {
    struct Case {
        Shape shape;
        float frequency, seconds, expected;
    } cases[] = {
        {Shape::Sine, 880, 1, 880},     {Shape::Square, 440, 1, 440},
        {Shape::Saw, 220, 0.5f, 220},   {Shape::Triangle, 1000, 1, 1000},
        {Shape::Sine, 100.3f, 1, 100},   // moved to the nearest whole number of periods
        {Shape::Sine, 440, 0.01f, 400},  // 441 frames hold 4 periods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shape) << " at " << c.frequency << " Hz");
        std::vector<float> s = ClipSynth::Tone(c.frequency, c.seconds, c.shape, kRate);
        EXPECT_EQ(s.size(), size_t(std::lround(c.seconds * kRate)));
        EXPECT_NEAR(test::ZeroCrossingFrequency(s, kRate), c.expected, 0.01);
        EXPECT_NEAR(test::Peak(s), 1.0, 1e-6);
        // Whole periods: the loop seam is no bigger a step than the wave takes anywhere.
        EXPECT_LE(SeamStep(s), test::LargestStep(s) * 1.0001);
    }
}

TEST(ClipSynthTest, ShapesAreBandLimitedBelowHalfTheRate) {
    // A 5 kHz square keeps only its 1st and 3rd harmonics under 22.05 kHz...
    std::vector<float> s = ClipSynth::Tone(5000, 0.1f, Shape::Square, kRate);
    EXPECT_GT(test::DftMagnitude(s, 15000, kRate), 0.05);
    // ...and nothing folds back from the 5th or 7th (25 and 35 kHz would alias to 19.1 and 9.1
    // kHz).
    EXPECT_LT(test::DftMagnitude(s, 9100, kRate), 1e-4);
    EXPECT_LT(test::DftMagnitude(s, 19100, kRate), 1e-4);
}

TEST(ClipSynthTest, NoiseLoopsWithoutAJumpAndFollowsItsColour) {
    double roughness[3];
    for (Color color : {Color::White, Color::Pink, Color::Brown}) {
        SCOPED_TRACE(int(color));
        std::vector<float> s = ClipSynth::Noise(1, color, 7, kRate);
        ASSERT_EQ(s.size(), size_t(kRate));
        EXPECT_NEAR(test::Peak(s), 1.0, 1e-6);
        EXPECT_LE(SeamStep(s), test::LargestStep(s));
        // Darker noise moves less from one sample to the next for its loudness.
        double meanStep = 0.0;
        for (size_t i = 1; i < s.size(); ++i) meanStep += std::fabs(double(s[i]) - s[i - 1]);
        roughness[int(color)] = meanStep / double(s.size()) / test::Rms(s);
    }
    EXPECT_GT(roughness[0], 2.0 * roughness[1]);
    EXPECT_GT(roughness[1], 2.0 * roughness[2]);
    // Brown noise is smooth: a plain cut at the loop would be a jump far above its steps.
    std::vector<float> brown = ClipSynth::Noise(1, Color::Brown, 7, kRate);
    double meanStep = 0.0;
    for (size_t i = 1; i < brown.size(); ++i)
        meanStep += std::fabs(double(brown[i]) - brown[i - 1]);
    meanStep /= double(brown.size());
    EXPECT_LT(SeamStep(brown), 6.0 * meanStep);
}

TEST(ClipSynthTest, BandNoiseKeepsToItsBandAndLoops) {
    std::vector<float> s = ClipSynth::BandNoise(1, Color::White, 400, 1600, 3, kRate);
    ASSERT_EQ(s.size(), size_t(kRate));
    EXPECT_NEAR(test::Peak(s), 1.0, 1e-6);
    // Mean magnitude over a few bins, so one bin's chance value does not decide.
    auto level = [&](double hz) {
        double sum = 0.0;
        for (int k = -2; k <= 2; ++k) sum += test::DftMagnitude(s, hz + 7 * k, kRate);
        return sum / 5;
    };
    const double inside = level(800);
    // Two octaves out on either side: 12 dB per octave, about 1/16 of the level or less.
    EXPECT_LT(level(100), inside / 8);
    EXPECT_LT(level(6400), inside / 8);
    // The filters ran round the loop: across the seam the noise bends no more sharply than
    // anywhere inside (a cold filter would start near 0, far off the curve the end was on).
    auto bend = [&](size_t i) {
        const size_t n = s.size();
        return std::fabs(double(s[(i + 1) % n]) - 2.0 * s[i] + s[(i + n - 1) % n]);
    };
    double sharpest = 0.0;
    for (size_t i = 1; i + 1 < s.size(); ++i) sharpest = std::max(sharpest, bend(i));
    EXPECT_LE(bend(0), sharpest);
    EXPECT_LE(bend(s.size() - 1), sharpest);
    // A low band without a high-pass is darker than the band above it.
    std::vector<float> low = ClipSynth::BandNoise(1, Color::Pink, 0, 300, 3, kRate);
    EXPECT_LT(test::DftMagnitude(low, 3000, kRate), test::DftMagnitude(low, 100, kRate) / 8);
}

TEST(ClipSynthTest, EngineHasItsHarmonicsAndLoops) {
    std::vector<float> s = ClipSynth::Engine(60, {1.0f, 0.5f, 0.25f}, 1, 0.1f, 1, kRate);
    ASSERT_EQ(s.size(), size_t(kRate));
    double h1 = test::DftMagnitude(s, 60, kRate), h2 = test::DftMagnitude(s, 120, kRate),
           h3 = test::DftMagnitude(s, 180, kRate), h4 = test::DftMagnitude(s, 240, kRate);
    EXPECT_NEAR(h2 / h1, 0.5, 0.05);
    EXPECT_NEAR(h3 / h1, 0.25, 0.05);
    EXPECT_LT(h4, 0.02 * h1);
    EXPECT_LE(SeamStep(s), test::LargestStep(s));
    // Roughness varies the loudness from one firing to the next.
    std::vector<float> smooth = ClipSynth::Engine(60, {1.0f, 0.5f, 0.25f}, 1, 0.0f, 1, kRate);
    EXPECT_NE(s, smooth);
}

TEST(ClipSynthTest, SameArgumentsGiveTheSameSamples) {
    EXPECT_EQ(ClipSynth::Noise(0.5f, Color::Pink, 3, kRate),
              ClipSynth::Noise(0.5f, Color::Pink, 3, kRate));
    EXPECT_NE(ClipSynth::Noise(0.5f, Color::Pink, 3, kRate),
              ClipSynth::Noise(0.5f, Color::Pink, 4, kRate));
    EXPECT_EQ(ClipSynth::Engine(80, {1, 0.3f}, 0.5f, 0.2f, 9, kRate),
              ClipSynth::Engine(80, {1, 0.3f}, 0.5f, 0.2f, 9, kRate));
}

}  // namespace
}  // namespace aloft
