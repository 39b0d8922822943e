#include "platform/scene/SharedStatics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/InputManager.h"
#include "input/SwipeArea.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/LoadError.h"
#include "tests/support/SceneFixture.h"

namespace aloft {

// Two statics of a kind the game will have: a per-scene value, and a watched body that a
// reload keeps (the camera rig's target).
int gPerSceneCount = 3;
Handle<SceneNode> gWatchedBody;
ALOFT_SHARED_STATIC(TestPerSceneCount, gPerSceneCount, "SharedStaticsTest", Scene)
ALOFT_SHARED_STATIC(TestWatchedBody, gWatchedBody, "SharedStaticsTest", Program)

namespace {

class SharedStaticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "aloft_statics_" + std::to_string(getpid()) + ".json";
        Write(R"({"objects": [{"name": "Pilot", "components": [{"type": "InputManager"}]}]})");
    }
    void TearDown() override { std::filesystem::remove(path_); }
    void Write(const char* text) { std::ofstream(path_, std::ios::binary) << text; }

    std::string path_;
    test::SceneFixture f;
};

TEST_F(SharedStaticsTest, ALoadResetsThePerSceneOnesAndKeepsTheWatchedBody) {
    test::SceneFixture other;  // the watched body lives in a scene that is not reloaded
    SceneNode& body = other.NewScene().CreateNode("Body");
    f.engine.LoadScene(path_);
    f.Frames(1);
    ASSERT_TRUE(InputManager::Instance);
    gPerSceneCount = 10;
    gWatchedBody = &body;
    SwipeArea::swiping = true;
    SwipeArea::swipeVector = {1, 2};
    AudioListener::volume = 0.5f;

    f.scene().RequestReload();
    f.engine.Frame(1.0f / 60);
    EXPECT_EQ(gPerSceneCount, 3);
    EXPECT_FALSE(SwipeArea::swiping);
    EXPECT_EQ(SwipeArea::swipeVector, Vec2::Zero());
    EXPECT_EQ(gWatchedBody, &body) << "the watched body survives the reload";
    EXPECT_EQ(AudioListener::volume, 0.5f);
    ASSERT_TRUE(InputManager::Instance) << "the new scene's manager has started";
    EXPECT_EQ(&InputManager::Instance->scene(), &f.scene());

    // A scene built in code starts afresh too: the reset that tests rely on.
    gPerSceneCount = 11;
    f.NewScene();
    EXPECT_EQ(gPerSceneCount, 3);
    EXPECT_TRUE(InputManager::Instance.IsNone());
    EXPECT_EQ(gWatchedBody, &body);

    SharedStatics::ResetAll();
    EXPECT_TRUE(gWatchedBody.IsNone());
    EXPECT_EQ(AudioListener::volume, 1.0f);
}

TEST_F(SharedStaticsTest, AFailedLoadGivesTheRunningSceneItsStaticsBack) {
    f.engine.LoadScene(path_);
    f.Frames(1);
    Handle<InputManager> running = InputManager::Instance;
    ASSERT_TRUE(running);
    gPerSceneCount = 10;
    SwipeArea::swiping = true;

    // Fails in onLoad, after the reset: a tile whose heightmap is missing.
    Write(R"({"objects": [{"name": "T", "components": [
        {"type": "TerrainTile", "heightmap": "no-such-file.png"}]}]})");
    EXPECT_THROW(f.engine.LoadScene(path_), LoadError);
    EXPECT_EQ(gPerSceneCount, 10);
    EXPECT_TRUE(SwipeArea::swiping);
    EXPECT_EQ(InputManager::Instance, running);
}

TEST(SharedStatics, EveryOneNamesItsWriter) {
    bool sawInstance = false;
    for (const SharedStatics::Entry& e : SharedStatics::entries()) {
        SCOPED_TRACE(e.name);
        EXPECT_FALSE(e.writer.empty());
        if (e.name == "InputManager::Instance") {
            sawInstance = true;
            EXPECT_EQ(e.lifetime, SharedStatics::Lifetime::Scene);
        }
    }
    EXPECT_TRUE(sawInstance);
}

}  // namespace
}  // namespace aloft
