// Every input a fuzz target ever crashed or hung on (fuzz/regressions/<target>/), fed through
// the target's own entry function: the normal build and the sanitizer build both replay them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& target) {
    std::vector<fs::path> files;
    fs::path dir = fs::path(ALOFT_SOURCE_DIR) / "fuzz" / "regressions" / target;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename() != "README.md")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(RegressionCorpusTest, SceneLoaderTakesEveryInputThatEverFailed) {
    auto files = Inputs("scene");
    EXPECT_FALSE(files.empty());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        fuzz::LoadScene(Bytes(f), ALOFT_SOURCE_DIR "/assets/scenes/fuzz.json");
    }
}

TEST(RegressionCorpusTest, TimelineParserTakesEveryInputThatEverFailed) {
    for (const fs::path& f : Inputs("timeline")) {
        SCOPED_TRACE(f.string());
        fuzz::PlayTimeline(Bytes(f));
    }
}

TEST(RegressionCorpusTest, SceneEventsTakeEveryInputThatEverFailed) {
    auto files = Inputs("events");
    EXPECT_FALSE(files.empty());
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        fuzz::ApplyEvents(Bytes(f));
    }
}

TEST(RegressionCorpusTest, SettingsStoreTakesEveryInputThatEverFailed) {
    for (const fs::path& f : Inputs("settings")) {
        SCOPED_TRACE(f.string());
        fuzz::OpenSettings(Bytes(f));
    }
}

}  // namespace
}  // namespace aloft

namespace aloft {
namespace {

// The seeds too: recordings as the program writes them must read, and play, in every build.
TEST(RegressionCorpusTest, RecordingReaderTakesEveryInputThatEverFailedAndEverySeed) {
    std::vector<fs::path> files = Inputs("recording");
    for (const auto& e :
         fs::directory_iterator(fs::path(ALOFT_SOURCE_DIR) / "fuzz/seeds/recording"))
        files.push_back(e.path());
    EXPECT_GE(files.size(), 2u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        fuzz::ReadRecording(Bytes(f));
    }
}

}  // namespace
}  // namespace aloft
