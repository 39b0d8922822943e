// Runs the sample physics scenes through the real `aloft` binary, headless: each run must be
// bit-identical to the next, and each scene must do what it shows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Json.h"
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

// Each parameter names a scene, which picks both the scene file and a temporary directory of its
// own. The test launches the binary twice through Run, compares the two dumps as whole texts, then
// parses the first and looks up values with Object and Fields. The dumps exist only between SetUp
// and TearDown.
class PhysicsScenesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The process id and the scene name keep test processes running at the same time out of
        // each other's files.
        dir_ = fs::temp_directory_path() /
               ("aloft-physics-" + std::to_string(getpid()) + "-" + GetParam());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The scene's dump after `frames` frames at 60 fps.
    std::string Run(const std::string& out, int frames) const {
        std::string dump = (dir_ / out).string();
        // The shell changes directory first because the scene path is relative to the source tree.
        std::string cmd = std::string("cd '") + ALOFT_SOURCE_DIR + "' && '" + ALOFT_BINARY +
                          "' --headless --settings none --scene assets/scenes/physics-" +
                          GetParam() + ".json --frames " + std::to_string(frames) + " --dump '" +
                          dump + "' >/dev/null 2>'" + (dir_ / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first. A
        // failure here doesn't stop the test, and Run still goes on to read the dump.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir_ / "stderr.txt");
        return ReadFile(dump);
    }

    fs::path dir_;
};

// The result refers into `dump`, which must outlive it. A miss records a failure and returns a
// static null value, so the reference stays valid.
const Json& Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path) return o;
    static const Json none;
    ADD_FAILURE() << "no object " << path;
    return none;
}

const Json& Fields(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return c["fields"];
    static const Json none;
    ADD_FAILURE() << "no " << type;
    return none;
}

TEST_P(PhysicsScenesTest, RunsAreBitIdenticalAndDoWhatTheSceneShows) {
    const std::string first = Run("a.json", 600);
    const std::string second = Run("b.json", 600);
    // Two empty dumps would compare equal, so this check comes first and ends the test.
    ASSERT_FALSE(first.empty());
    // Comparing inside EXPECT_TRUE keeps both full dumps out of the failure message.
    EXPECT_TRUE(first == second) << "two runs of the same scene differ";
    EXPECT_EQ(std::string::npos, first.find("nan")) << "a value that is not a number";

    const Json dump = ParseJsonText(first, "dump.json");
    const std::string scene = GetParam();
    if (scene == "drop") {
        // Everything has landed on the hills and the crate has gone to sleep.
        for (const char* body : {"Crate", "Stack/Plank_0", "Stack/Plank_1", "Stack/Plank_2"}) {
            const Json& o = Object(dump, body);
            EXPECT_GT(o["position"][1].get<float>(), 10.0f) << body;
            EXPECT_LT(std::fabs(Fields(o, "RigidBody")["velocity"][1].get<float>()), 0.1f) << body;
        }
        EXPECT_TRUE(Fields(Object(dump, "Crate"), "RigidBody")["sleeping"].get<bool>());
    } else if (scene == "pendulum") {
        EXPECT_NEAR(20.0f, Fields(Object(dump, "Wing/Flap"), "HingeJoint")["angle"].get<float>(),
                    0.05f);
        EXPECT_NEAR(720.0f, Fields(Object(dump, "Wheel"), "HingeJoint")["velocity"].get<float>(),
                    2.0f);
        // Still swinging after 10 s, and never past where it was let go.
        float angle = Fields(Object(dump, "Pendulum"), "HingeJoint")["angle"].get<float>();
        // Only the angle at frame 600 is sampled: -35 would pass, while exactly 0 or -120 would
        // fail.
        EXPECT_GT(angle, -120.0f);
        EXPECT_LT(angle, 0.0f);
    } else {
        // The rope holds together: each joint stretched by centimetres at most.
        for (int i = 0; i < 10; ++i) {
            // Every scene name other than drop and pendulum gets these rope checks, so a new
            // parameter needs its own branch.
            const Json& j = Fields(Object(dump, "Rope/Seg_" + std::to_string(i)), "SpringJoint");
            EXPECT_LT(j["currentDistance"].get<float>(), 0.1f) << i;
        }
        EXPECT_LT(Fields(Object(dump, "Rope/Load"), "SpringJoint")["currentDistance"].get<float>(),
                  0.8f);
        EXPECT_LT(Object(dump, "Rope/Load")["position"][1].get<float>(),
                  5.0f);  // swung down from 11
    }
}

// The scene name becomes the test's suffix, where GoogleTest doesn't accept a hyphen.
INSTANTIATE_TEST_SUITE_P(Scenes, PhysicsScenesTest, ::testing::Values("drop", "pendulum", "rope"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace aloft
