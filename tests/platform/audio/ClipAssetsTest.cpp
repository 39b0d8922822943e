/*
 * Checks how JSON clip descriptions become audio clips and how bad ones are reported. The fixture
 * gives a test its own temporary directory and a load context whose file name lies in it, and Load
 * passes a description through the asset library with that context. Results are compared with
 * signal measurements, direct synthesis, or samples written to disk just before. The last test
 * loads whole scenes instead, where an error's path must also lead from the scene's root to the
 * clip.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/LoadError.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SerializeContext.h"
#include "tests/platform/audio/SignalMeasure.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

class ClipAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs in parallel from sharing a directory, which
        // matters because TearDown deletes it whole.
        dir_ = fs::temp_directory_path() /
               ("aloft-clips-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "sounds");
        // No scene.json is ever written: the name only gives relative WAV paths a base directory
        // and errors a file to report.
        ctx_.file = (dir_ / "scene.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Gives null if the resolved asset is not an AudioClip. Parse and load errors pass through as
    // exceptions, which the bad-description test relies on.
    std::shared_ptr<AudioClip> Load(const std::string& json) {
        return std::dynamic_pointer_cast<AudioClip>(lib_.Resolve("clips", Json::parse(json), ctx_));
    }

    fs::path dir_;
    AssetLibrary lib_;
    // Holds a pointer to lib_, a member of the same fixture, so both live equally long. SetUp
    // replaces the file name before a test body runs.
    LoadContext ctx_{"scene.json", nullptr, &lib_};
};

TEST_F(ClipAssetsTest, GeneratedClipsFollowTheirDescription) {
    auto tone =
        Load(R"({"tone": {"frequency": 880, "seconds": 0.5, "shape": "triangle"}, "gain": 0.5})");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->sampleRate, 44100);
    EXPECT_EQ(tone->frameCount(), 22050);
    // Half a second at 880 Hz is exactly 440 periods, so fitting whole periods into the clip does
    // not shift the pitch.
    EXPECT_NEAR(test::ZeroCrossingFrequency(tone->samples, 44100), 880, 0.01);
    EXPECT_NEAR(test::Peak(tone->samples), 0.5, 1e-6);

    auto low = Load(R"({"tone": {"frequency": 440}, "sampleRate": 22050})");
    EXPECT_EQ(low->frameCount(), 22050);  // one second by default
    EXPECT_NEAR(test::ZeroCrossingFrequency(low->samples, 22050), 440, 0.01);

    auto noise = Load(R"({"noise": {"seconds": 2, "color": "pink", "seed": 5}})");
    EXPECT_EQ(noise->frameCount(), 88200);
    // Noise is random but seeded: resolving an equal description again must reproduce every
    // sample.
    EXPECT_EQ(noise->samples,
              Load(R"({"noise": {"seconds": 2, "color": "pink", "seed": 5}})")->samples);
    auto band = Load(R"({"noise": {"seed": 5, "band": [0, 300]}})");
    // Spells out the defaults that the description leaves out: one second, white, 44100 Hz and no
    // change of gain.
    EXPECT_EQ(band->samples,
              ClipSynth::BandNoise(1, ClipSynth::NoiseColor::White, 0, 300, 5, 44100));

    auto engine =
        Load(R"({"engine": {"frequency": 60, "harmonics": [1, 0.5, 0.25], "roughness": 0.2}})");
    EXPECT_EQ(engine->frameCount(), 44100);
    // The second harmonic lies at 2 * 60 = 120 Hz with weight 0.5 against 1. Taking a ratio
    // cancels the overall scaling, and the tolerance leaves room for the roughness.
    EXPECT_NEAR(test::DftMagnitude(engine->samples, 120, 44100) /
                    test::DftMagnitude(engine->samples, 60, 44100),
                0.5, 0.05);
}

TEST_F(ClipAssetsTest, WavFilesAreReadRelativeToTheirSceneAndMixedToMono) {
    // Stereo 16-bit at 22.05 kHz: left a 441 Hz sine at 0.8, right silent; mono is half the left.
    const int rate = 22050, frames = 2205;
    std::vector<float> stereo;
    for (int i = 0; i < frames; ++i) {
        stereo.push_back(0.8f *
                         static_cast<float>(std::sin(2 * std::numbers::pi * 441 * i / rate)));
        stereo.push_back(0.0f);
    }
    ASSERT_TRUE(WavFile::Write16((dir_ / "sounds" / "stereo.wav").string(), stereo, rate, 2));
    auto clip = Load(R"({"wav": "sounds/stereo.wav"})");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, rate);
    ASSERT_EQ(clip->frameCount(), frames);
    // Frame i has its left sample at index 2 * i of the interleaved data. The tolerance covers
    // 16-bit rounding, whose step is about 3e-5.
    for (int i = 0; i < frames; i += 97)
        EXPECT_NEAR(clip->samples[size_t(i)], stereo[size_t(2 * i)] / 2, 1e-4f);
    EXPECT_NEAR(test::ZeroCrossingFrequency(clip->samples, rate), 441, 0.01);

    // 32-bit float, mono, with a gain and an absolute path.
    std::vector<float> mono = {0.0f, 0.25f, -0.5f, 1.0f};
    ASSERT_TRUE(WavFile::WriteFloat((dir_ / "f.wav").string(), mono, 8000, 1));
    // Built as a Json value rather than pasted text, so that the path is escaped properly.
    auto f = Load(Json{{"wav", (dir_ / "f.wav").string()}, {"gain", 2}}.dump());
    EXPECT_EQ(f->sampleRate, 8000);
    // Exact comparison works because these values and their doubles are exact in float. The last
    // one, 1 * 2 = 2, shows that gain may push samples beyond full scale without clamping.
    EXPECT_EQ(f->samples, (std::vector<float>{0.0f, 0.5f, -1.0f, 2.0f}));
}

TEST_F(ClipAssetsTest, BadDescriptionsNameTheirPlace) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // case reads it.
    std::ofstream(dir_ / "sounds" / "text.wav") << "not a sound";
    // An 8-bit file: a real WAV of a format we do not read.
    std::string header = WavFile::Header(8000, 1, 8, false, 4);
    std::ofstream(dir_ / "sounds" / "8bit.wav", std::ios::binary) << header << "abcd";
    // The path is a JSON pointer from the clip description to the fault, empty when the
    // description as a whole is wrong. The message is just a telling fragment. With the default
    // rate, 30000 Hz fails because half of 44100 is 22050.
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    } cases[] = {
        {R"({"tone": {"frequency": 30000}})", "/tone/frequency", "below half the sample rate"},
        {R"({"tone": {"frequency": 440, "seconds": 0}})", "/tone/seconds", "seconds > 0"},
        {R"({"tone": {"frequency": 440, "seconds": 600}})", "/tone/seconds", "<= 60"},
        {R"({"tone": {"frequency": 440, "shape": "round"}})", "/tone/shape", "sine"},
        {R"({"tone": {"seconds": 1}})", "/tone", "missing 'frequency'"},
        {R"({"tone": {"frequency": 440, "volume": 1}})", "/tone/volume", "unknown key 'volume'"},
        {R"({"noise": {"color": "blue"}})", "/noise/color", "pink"},
        {R"({"noise": {"seed": -1}})", "/noise/seed", "outside"},
        {R"({"noise": {"band": [500, 200]}})", "/noise/band", "0 <= low < high"},
        {R"({"noise": {"band": [100, 30000]}})", "/noise/band", "half the sample rate"},
        {R"({"noise": {"band": 300}})", "/noise/band", "[low, high]"},
        {R"({"engine": {"frequency": 60, "harmonics": []}})", "/engine/harmonics", "1 to 64"},
        {R"({"engine": {"frequency": 60, "harmonics": [0, 0]}})", "/engine/harmonics", "not 0"},
        {R"({"engine": {"frequency": 60, "roughness": 2}})", "/engine/roughness", "<= 1"},
        {R"({"tone": {"frequency": 440}, "noise": {}})", "/noise", "one source"},
        {R"({"beep": 1})", "/beep", "unknown key 'beep'"},
        {R"({"gain": 1})", "", "one of wav, tone, noise, engine"},
        {R"({"tone": {"frequency": 440}, "gain": -1})", "/gain", ">= 0"},
        {R"({"tone": {"frequency": 440}, "sampleRate": 100})", "/sampleRate", "outside"},
        {R"({"wav": "sounds/missing.wav"})", "/wav", "missing.wav: cannot open"},
        {R"({"wav": "sounds/text.wav"})", "/wav", "text.wav: not a WAV file"},
        {R"({"wav": "sounds/8bit.wav"})", "/wav", "8bit.wav: unsupported sample format"},
        {R"({"wav": "sounds/text.wav", "sampleRate": 8000})", "/sampleRate",
         "keeps the sample rate"},
        {R"({"wav": 3})", "/wav", "the path of a WAV file"},
        {R"(440)", "", "a clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Load(c.json);
            // Reached only if Load did not throw. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const LoadError& e) {
            EXPECT_EQ(e.jsonPath(), c.path);
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
            EXPECT_EQ(e.file(), ctx_.file);
        }
    }
}

TEST(ClipAssetsSceneTest, SceneErrorsCarryTheFullJsonPath) {
    test::SceneFixture f;
    // The component refers to the clip by its key under assets, and that key also becomes the
    // clip's name.
    f.LoadText(R"({"assets": {"clips": {"beep": {"tone": {"frequency": 440}}}},
                   "objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "beep"}]}]})");
    auto* source = f.scene().FindPath("A")->GetComponent<AudioSource>();
    ASSERT_TRUE(source && source->clip);
    EXPECT_EQ(source->clip->name, "beep");

    // Loads a scene that must fail and compares the whole path, since a missing prefix is the
    // mistake looked for here.
    auto expectError = [&](const std::string& text, const std::string& path) {
        try {
            f.LoadText(text, "bad.json");
            ADD_FAILURE() << "no error for " << text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            EXPECT_EQ(e.jsonPath(), path);
        }
    };
    expectError(R"({"assets": {"clips": {"beep": {"tone": {"frequency": -1}}}}})",
                "/assets/clips/beep/tone/frequency");
    // A clip written inline in a component is reported through its object and component indices,
    // not through the assets section.
    expectError(
        R"({"objects": [{"components": [{"type": "AudioSource", "clip": {"noise": {"color": 1}}}]}]})",
        "/objects/0/components/0/clip/noise/color");
    // An unknown clip name is reported at the reference itself, as there is no description to
    // point into.
    expectError(R"({"objects": [{"components": [{"type": "AudioSource", "clip": "nope"}]}]})",
                "/objects/0/components/0/clip");
}

}  // namespace
}  // namespace aloft
