/*
 * Records engine runs to WAV files and measures what was written: pitch, loudness, length and
 * stereo balance. Most tests go through Record, which loads a one-tone scene, starts the recorder,
 * steps a fixed number of frames, finishes, and reads the file back. The recorder is reached
 * through static calls, so a recording has to be finished before the next test. Where sox is
 * installed, it gives a second opinion on the same file.
 */
#include "platform/audio/AudioRecorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/audio/WavFile.h"
#include "tests/platform/audio/SignalMeasure.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// The source sets no spatial blend, so it plays as a 2D sound, equally loud in both channels. Its
// volume of 0.5 is also the peak of the recorded sine.
constexpr const char* kToneScene = R"({
  "assets": {"clips": {"a440": {"tone": {"frequency": 440, "seconds": 1}}}},
  "objects": [{"name": "Camera", "components": [{"type": "AudioListener"}]},
              {"name": "Tone", "components": [{"type": "AudioSource", "clip": "a440", "loop": true, "volume": 0.5}]}]
})";

class AudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name make the path unique, so test processes running side by side
        // don't overwrite each other's file.
        path_ = (fs::temp_directory_path() /
                 ("aloft-rec-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                    .string();
    }
    void TearDown() override {
        // A test that leaves early by an exception may still be recording; the recorder is stopped
        // before its file is removed.
        if (AudioRecorder::recording()) AudioRecorder::Finish();
        // Removing a file that was never created is not an error, so this also suits the test
        // whose Start throws.
        fs::remove(path_);
    }

    // Runs the tone scene for `frames` frames of `dt` seconds with the recorder on.
    WavFile::Data Record(int frames, float dt, int channels = 2) {
        test::SceneFixture f;
        f.LoadText(kToneScene);
        f.Start();
        // Started once the scene is running and finished before the read, so the file covers
        // exactly the requested frames.
        AudioRecorder::Start(path_, 44100, channels);
        f.Frames(frames, dt);
        AudioRecorder::Finish();
        return WavFile::Read(path_);
    }

    std::string path_;
};

// Runs a command and returns what it printed (stdout and stderr).
std::string Shell(const std::string& command) {
    std::string out;
    // stderr is folded in because sox prints its statistics there.
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    ::pclose(p);
    // The exit status is dropped, so callers judge by the text; a command that could not be
    // started gives an empty string.
    return out;
}

// A value of `sox ... stat`: the number after "name:" (names are padded, as in "RMS amplitude").
double StatValue(const std::string& text, const std::string& first, const std::string& second) {
    // Tries each occurrence of the first word, since sox prints several lines starting with "RMS"
    // and only the second word tells them apart.
    for (size_t at = text.find(first); at != std::string::npos; at = text.find(first, at + 1)) {
        size_t colon = text.find(':', at);
        size_t word = text.find_first_not_of(' ', at + first.size());
        // The colon is tested first: if there is one, a non-space character follows the first
        // word, so `word` is a valid position for compare, which throws on npos.
        if (colon == std::string::npos || text.compare(word, second.size(), second) != 0) continue;
        return std::strtod(text.c_str() + colon + 1, nullptr);
    }
    // NaN fails any EXPECT_NEAR, so a missing statistic can't pass unnoticed.
    return NAN;
}

TEST_F(AudioRecorderTest, EngineRunRecordsTheToneAtItsLoudness) {
    WavFile::Data wav = Record(120, 1.0f / 60.0f);
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_EQ(wav.channels, 2);
    // 120 frames of 1/60 s are 2 s, or 88200 samples for each of two interleaved channels.
    ASSERT_EQ(wav.samples.size(), 2u * 88200u);
    std::vector<float> left = test::Channel(wav.samples, 2, 0);
    EXPECT_NEAR(test::ZeroCrossingFrequency(left, 44100), 440, 0.05);
    EXPECT_NEAR(test::Rms(left), 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_EQ(left, test::Channel(wav.samples, 2, 1));  // a 2D source sits in the middle

    // Comes after the direct measurements, so those are made even without sox.
    if (Shell("command -v sox").empty()) GTEST_SKIP() << "sox is not installed";
    std::string stat = Shell("sox '" + path_ + "' -n remix 1 stat");
    // The tolerance is wide because sox only estimates this frequency.
    EXPECT_NEAR(StatValue(stat, "Rough", "frequency"), 440, 5) << stat;
    EXPECT_NEAR(StatValue(stat, "RMS", "amplitude"), 0.354, 0.002) << stat;
}

TEST_F(AudioRecorderTest, LengthIsExactAtAnyFrameRate) {
    // At 144 frames a second a frame is 306.25 samples. Dropping the fraction each time would give
    // 144 x 306 = 44064, 36 short of the second, so the remainder has to carry over.
    struct Case {
        int frames;
        float dt;
        size_t expected;
    } cases[] = {
        {60, 1.0f / 60, 44100}, {7, 1.0f / 7, 44100}, {144, 1.0f / 144, 44100}, {50, 0.02f, 44100}};
    for (const Case& c : cases) {
        WavFile::Data wav = Record(c.frames, c.dt, 1);
        EXPECT_EQ(wav.samples.size(), c.expected) << c.frames << " frames of " << c.dt << " s";
    }
}

TEST_F(AudioRecorderTest, MutedRunRecordsSilence) {
    // A static setting, made before Record creates its scene, so it has to survive the loading.
    AudioListener::volume = 0.0f;
    WavFile::Data wav = Record(30, 1.0f / 60.0f);
    // Silence is still written out: half a second keeps its full length.
    EXPECT_EQ(wav.samples.size(), 2u * 22050u);
    EXPECT_EQ(test::Peak(wav.samples), 0.0);
}

TEST_F(AudioRecorderTest, SampleScenePansItsCirclingNoise) {
    test::SceneFixture f;
    f.engine.LoadScene(ALOFT_SOURCE_DIR "/assets/scenes/audio-sample.json");
    AudioRecorder::Start(path_);
    f.Frames(120, 1.0f / 60.0f);  // the noise turns from the right (0 s) to straight ahead (1 s)
    AudioRecorder::Finish();
    WavFile::Data wav = WavFile::Read(path_);
    ASSERT_EQ(wav.samples.size(), 2u * 88200u);
    // The first 0.1 s, 4410 samples per channel, while the noise has turned only about 9 degrees
    // from the right.
    std::vector<float> firstTenth(wav.samples.begin(), wav.samples.begin() + 2 * 4410);
    double left = test::Rms(test::Channel(firstTenth, 2, 0)),
           right = test::Rms(test::Channel(firstTenth, 2, 1));
    // The left channel holds the 2D tone alone (0.3 / √2 RMS); the noise is on the right.
    EXPECT_NEAR(left, 0.3 / std::sqrt(2.0), 0.003);
    EXPECT_GT(right, 1.1 * left);
}

TEST_F(AudioRecorderTest, UnwritablePathFailsAtStart) {
    EXPECT_THROW(AudioRecorder::Start("/nonexistent-dir/x.wav"), std::runtime_error);
    // Also keeps TearDown from finishing a recording that never began.
    EXPECT_FALSE(AudioRecorder::recording());
}

}  // namespace
}  // namespace aloft
