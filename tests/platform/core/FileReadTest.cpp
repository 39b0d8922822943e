// What every reader refuses before reading: directories, FIFOs, devices, oversized files.

#include "platform/core/FileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/LoadError.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty scratch directory. The process id in its name keeps parallel test
// processes apart, and SetUp clears it first because a killed run may leave files under an id that
// is later reused.
struct FileReadTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("aloft-fileread-" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Turns the outcome into a string: the LoadError's message, or "read" when nothing was thrown,
    // so that an unexpected success shows up as a plain mismatch. It also checks that the error
    // names the path exactly as passed in.
    std::string Refusal(const std::string& path, size_t limit = kMaxJsonFileBytes) {
        try {
            ReadRegularFile(path, limit);
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), path);
            return e.message();
        }
        return "read";
    }
};

TEST_F(FileReadTest, RefusesWhatIsNoRegularFileByNameWithoutBlocking) {
    const std::string fifo = (dir / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Refusal(dir.string()), "is a directory, not a file");
    EXPECT_EQ(Refusal(fifo), "is not a regular file (a FIFO)");  // would block in open()
    EXPECT_EQ(Refusal("/dev/null"), "is not a regular file (a device)");
    EXPECT_EQ(Refusal((dir / "missing.json").string()), "cannot open the file (missing)");
    // An empty kind means no objection, and a missing path gets it too, so it does not prove that
    // the file exists.
    EXPECT_EQ(NonRegularKind(fifo), "a FIFO");
    EXPECT_EQ(NonRegularKind((dir / "missing.json").string()), "");
}

TEST_F(FileReadTest, RefusesFilesOverTheLimitAndReadsTheRest) {
    const std::string big = (dir / "big.json").string();
    { std::ofstream(big) << "[1]"; }
    fs::resize_file(big, 65 * kMiB);  // sparse: nothing is written
    EXPECT_NE(Refusal(big).find("more than the 64 MiB"), std::string::npos);
    // Cutting back to 3 bytes leaves the "[1]" written at the start.
    fs::resize_file(big, 3);
    EXPECT_EQ(ReadRegularFile(big, kMaxJsonFileBytes), "[1]");
}

TEST_F(FileReadTest, JsonFilesSayWhatTheyAreInsteadOfASyntaxError) {
    try {
        ParseJsonFile(dir.string());
        FAIL();
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("is a directory"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace aloft
