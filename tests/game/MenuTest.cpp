/*
 * Plays the course scene with a simulated key source and follows the menu from a key press or
 * click to its effect on the engine. The steps depend on their order: the panel must be open for a
 * click to count, Resume closes it, and M has to open it again before Quit and Restart.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/PanelToggle.h"
#include "platform/audio/AudioListener.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TapKey.h"

namespace aloft {
namespace {

// The menu template as a scene uses it: M opens it, its buttons reach the game's controls.
TEST(MenuTest, KeyOpensItAndTheButtonsControlTheGame) {
    test::SceneFixture f;
    test::TapKey keys;
    f.engine.SetInputBackend(&keys);
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/course.json");
    f.Start();
    f.Frames(1);
    Scene& s = f.scene();
    SceneNode* panel = s.FindPath("Menu/MenuPanel");
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(panel->activeInHierarchy());
    keys.Tap("M");
    f.Frames(2);
    EXPECT_TRUE(panel->activeInHierarchy());

    // The button is looked up in s, so this serves only until a restart replaces the scene.
    auto click = [&](const char* name) {
        s.FindPath(std::string("Menu/MenuPanel/") + name)->GetComponent<Button>()->Click();
        f.Frames(1);
    };
    click("Pause");
    EXPECT_EQ(0.0f, f.engine.time().timeScale);
    EXPECT_EQ(0.0f, AudioListener::volume);
    click("Speed4");
    EXPECT_EQ(4.0f, f.engine.time().timeScale);
    click("Resume");
    EXPECT_EQ(1.0f, f.engine.time().timeScale);
    EXPECT_FALSE(panel->activeInHierarchy());

    const Dropdown* aircraft = s.FindPath("Menu/MenuPanel/Aircraft")->GetComponent<Dropdown>();
    ASSERT_EQ(1u, aircraft->options.size());
    EXPECT_EQ("Sailplane", aircraft->options[0]);

    keys.Tap("M");  // open again: a closed menu's buttons take no clicks
    f.Frames(2);
    // Quitting only raises a request; frames still run, which lets Restart be tried afterwards.
    click("Quit");
    EXPECT_TRUE(f.engine.quitRequested());
    const int reloads = f.engine.reloadCount();
    click("Restart");
    EXPECT_EQ(reloads + 1, f.engine.reloadCount());
    // Looked up through f.scene(), as the reloaded menu starts closed.
    EXPECT_FALSE(f.scene().FindPath("Menu/MenuPanel")->activeInHierarchy());
}

}  // namespace
}  // namespace aloft
