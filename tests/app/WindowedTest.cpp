// Runs the real `aloft` binary through the window driver (SDL's offscreen video driver, no X
// server needed) and checks what a user or a script sees: exit codes, messages, the PNG.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Settings are switched off here because this fixture's Aloft passes its arguments on without
// adding any.
const char* const kSample = "--scene assets/scenes/sample.json --settings none";

using test::ReadFile;

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// PNG stores its numbers with the high byte first. The cast keeps bytes from 0x80 up from being
// sign-extended into the upper bits. For 00 00 05 00 the value goes 0, 0, 5, 1280. The caller
// makes sure that four bytes follow `at`.
uint32_t BigEndian32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

struct RunResult {
    // Outside the 0..255 of a real exit status, so it cannot be mistaken for one.
    int code = -1;
    std::string out, err;
};

// Fixture for the window driver. Video support is probed once for the suite, while each test gets
// an empty folder of its own for the files its runs write.
class WindowedTest : public ::testing::Test {
protected:
    // The test process checks once that SDL's offscreen driver gives it a video subsystem.
    static void SetUpTestSuite() {
        // Has to be set before the subsystem starts, since that is when SDL picks its driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Only a probe: on success the subsystem is shut down again at once, because the binary
        // under test is a separate process and starts its own.
        videoAvailable_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!videoAvailable_)
            videoError_ = SDL_GetError();
        else
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("aloft-windowed-" + std::to_string(getpid()) + "-" + info->name());
        // Clears what an earlier process with the same id may have left, so no old file can
        // satisfy a check.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void RequireVideo() {
        if (!videoAvailable_)
            GTEST_SKIP() << "no SDL video driver can be initialised here (offscreen: "
                         << videoError_ << "): the window driver cannot be tested";
    }

    std::string Out(const std::string& file) const { return (dir_ / file).string(); }

    // `env` prefixes the command: the offscreen driver, silence instead of a sound device.
    // Under the sanitizers the child keeps its address checks but not the leak check: Mesa's
    // EGL and llvmpipe keep allocations of their own to the end of every GL process.
    RunResult Aloft(
        const std::string& args,
        const std::string& env = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null") const {
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Added at the end because the last setting of an option wins. getenv returns null for an
        // unset variable, which must not reach std::string; the result is then just
        // ":detect_leaks=0".
        std::string asanOptions = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
        // Changes to the source folder first, so that relative paths such as assets/scenes
        // resolve. `env` takes options as well as assignments, which lets a test pass -u to unset
        // a variable. Each call overwrites the two output files.
        std::string cmd = std::string("cd '") + ALOFT_SOURCE_DIR + "' && env " + env +
                          " ASAN_OPTIONS='" + asanOptions + "' '" + ALOFT_BINARY + "' " + args +
                          " >'" + Out("stdout.txt") + "' 2>'" + Out("stderr.txt") + "'";
        int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only if
        // the shell exited normally; otherwise the code is -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(Out("stdout.txt")),
                ReadFile(Out("stderr.txt"))};
    }

    // Static because SetUpTestSuite has no test object to write to; inline so that no definition
    // is needed outside the class.
    static inline bool videoAvailable_ = false;
    static inline std::string videoError_;
    fs::path dir_;
};

TEST_F(WindowedTest, ScreenshotWritesAPngOfTheAskedSize) {
    RequireVideo();
    // The empty entry passes no size and so checks the default of 1280 by 720.
    const struct {
        const char* size;
        uint32_t width, height;
    } cases[] = {{"", 1280, 720}, {"--width 320 --height 200", 320, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string png = Out("out.png");
        // Both cases use the same name; without this the second could pass on the first one's
        // picture.
        fs::remove(png);
        RunResult r =
            Aloft(std::string(kSample) + " --screenshot '" + png + "' --frames 5 " + c.size);
        ASSERT_EQ(r.code, 0) << r.err;
        std::string bytes = ReadFile(png);
        // 8 bytes of signature and the 25 of the IHDR chunk: length 4, type 4, data 13, checksum
        // 4. Fatal, as the reads below index into them.
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // The chunk's length fills bytes 8 to 11 and its type 12 to 15, which puts the width at 16
        // and the height at 20.
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(bytes, 16), c.width);
        EXPECT_EQ(BigEndian32(bytes, 20), c.height);
        EXPECT_NE(r.out.find("frame 5"), std::string::npos) << r.out;
    }
}

TEST_F(WindowedTest, InteractiveRunOpensTheWindowAndStopsAfterItsFrames) {
    RequireVideo();
    RunResult r = Aloft(std::string(kSample) + " --frames 10");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Aloft: flying assets/scenes/sample.json"), std::string::npos) << r.out;
    // The fallback run announces itself as headless on standard output, so the word's absence
    // shows that the window driver did the flying.
    EXPECT_EQ(r.out.find("headless"), std::string::npos) << r.out;
}

TEST_F(WindowedTest, NoSoundDeviceIsOneLineWithoutTheSoundLibrarysProbes) {
    RequireVideo();
    // ALSA with a card that does not exist: the sound library's probes fail loudly.
    RunResult r = Aloft(std::string(kSample) + " --frames 3",
                        "-u ALSOFT_LOGLEVEL SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=alsa "
                        "ALSA_CARD=aloft_no_card");
    // A missing sound device is worth a notice but does not fail the run.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("no sound device"), std::string::npos) << r.err;
}

TEST_F(WindowedTest, NoDisplayFallsBackToHeadlessWithOneNotice) {
    // Replaces the default environment, so the offscreen driver is not named either and no display
    // is left to find.
    RunResult r = Aloft(std::string(kSample) + " --frames 3",
                        "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("flying headless instead"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Aloft headless run: assets/scenes/sample.json"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("frames 3,"), std::string::npos) << r.out;
}

TEST_F(WindowedTest, BadArgumentsAndFilesExitTwoWithOneLine) {
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--headless --screenshot x.png", "--screenshot: is for the window driver"},
        {"--headless --width 640", "--width: is for the window driver"},
        {"--dump x.json", "--dump: is for headless runs"},
        {"--width 0 --screenshot x.png", "--width and --height must be 1..16384"},
        {"--frames 0 --screenshot x.png", "at least one frame"},
        {"--bindings missing.json --frames 1", "missing.json"},
    };
    // These run before RequireVideo because they are about arguments and files refused with one
    // line, whatever video the machine has.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Aloft(std::string(kSample) + " " + c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(LineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    RequireVideo();
    RunResult r =
        Aloft("--scene tests/fixtures/headless/syntax.json --screenshot '" + Out("x.png") + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("syntax.json"), std::string::npos) << r.err;
    // A scene that fails to load must not leave a picture behind.
    EXPECT_FALSE(fs::exists(Out("x.png")));
}

}  // namespace
}  // namespace aloft
