// The headless runner given values past any flight: a timeline's set beyond a field's range is
// refused before the run (exit 2, one line naming the event and the field); operations given
// such values clamp them and the flight's telemetry and dump stay finite.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

class BadValuesRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("aloft-bad-values-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Run(const std::string& args) {
        const std::string cmd = std::string("cd '") + ALOFT_SOURCE_DIR + "' && '" + ALOFT_BINARY +
                                "' --headless --settings none " + args + " >/dev/null 2>'" +
                                (dir_ / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        err_ = ReadFile(dir_ / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string err_;
};

#define FIX "tests/fixtures/bad-values/"

TEST_F(BadValuesRunTest, ASetBeyondAFieldsRangeIsRefusedBeforeTheRun) {
    struct Case {
        const char* args;
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {"--scene " FIX "goals.json --input " FIX "goal-index-set.json",
         {FIX "goal-index-set.json", "at /events/0/value", "nextPoint"}},
        {"--scene assets/scenes/default.json --input " FIX "wind-speed-set.json",
         {FIX "wind-speed-set.json", "at /events/0/value", "windSpd"}},
        {"--scene assets/scenes/formation.json --input " FIX "pid-set.json",
         {FIX "pid-set.json", "at /events/0/value/p", "outside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(2, Run(std::string(c.args) + " --frames 60"));
        EXPECT_EQ(1, std::count(err_.begin(), err_.end(), '\n')) << err_;
        for (const char* m : c.mentions)
            EXPECT_NE(std::string::npos, err_.find(m)) << "no '" << m << "' in " << err_;
    }
}

TEST_F(BadValuesRunTest, OperationsGivenExtremeWindsFlyOnWithFiniteOutputs) {
    const std::string csv = (dir_ / "t.csv").string(), dump = (dir_ / "d.json").string();
    ASSERT_EQ(0, Run("--scene assets/scenes/default.json --input " FIX
                     "wind-calls.json --seconds 1 --telemetry '" +
                     csv + "' --dump '" + dump + "'"))
        << err_;
    // One warning for each clamped value: speed and direction stored, the Wind's fast speed.
    EXPECT_NE(std::string::npos, err_.find("WindSpd 9e+08")) << err_;
    EXPECT_NE(std::string::npos, err_.find("WindDir 9e+08")) << err_;
    EXPECT_NE(std::string::npos, err_.find("wind speed 9e+08")) << err_;
    // No non-finite number anywhere: neither the strings an older dump wrote for one nor an
    // inf or nan cell in the telemetry.
    const std::string dumped = ReadFile(dump);
    ASSERT_FALSE(dumped.empty());
    for (const char* bad : {"\"Infinity\"", "\"-Infinity\"", "\"NaN\""})
        EXPECT_EQ(std::string::npos, dumped.find(bad)) << bad;
    std::istringstream rows(ReadFile(csv));
    std::string row;
    std::getline(rows, row);  // the header
    int cells = 0;
    while (std::getline(rows, row)) {
        std::istringstream in(row);
        for (std::string cell; std::getline(in, cell, ','); ++cells)
            ASSERT_TRUE(std::isfinite(std::stod(cell))) << row;
    }
    EXPECT_GT(cells, 1000);
}

#undef FIX

}  // namespace
}  // namespace aloft
