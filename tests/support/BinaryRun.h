#pragma once

// What the tests that run the real `aloft` binary share: a folder of the running test's own
// for its outputs, and a run of a shell line from the source folder with its output caught.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ReadFile.h"

namespace aloft::test {

struct RunResult {
    int code = -1;
    std::string out, err;
};

// An empty folder under the temp folder named after the running test (and the process, so that
// parallel runs never share one), removed again at the end.
class BinaryRunTest : public ::testing::Test {
protected:
    explicit BinaryRunTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() /
               (prefix_ + "-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Out(const std::string& file) const { return (dir_ / file).string(); }

    // `line` run from the source folder, its standard output and error caught in this folder.
    RunResult Run(const std::string& line) const {
        const std::string cmd = "cd '" + std::string(ALOFT_SOURCE_DIR) + "' && " + line + " >'" +
                                Out("stdout.txt") + "' 2>'" + Out("stderr.txt") + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Out("stdout.txt")),
                ReadFile(Out("stderr.txt"))};
    }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace aloft::test
