/*
 * Works the menu of the shipped scenes with a tapped key and button clicks, and checks both the
 * effect on the engine (time scale, volume, quit, reload, stored quality) and what the panel
 * shows. Buttons are found by their path under Menu/MenuPanel, so renaming one in a scene breaks
 * these tests. A click is followed by a frame before its result is checked, which gives the menu's
 * components time to act on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameMan.h"
#include "game/PanelToggle.h"
#include "game/QualityChoice.h"
#include "game/SpeedChoice.h"
#include "platform/audio/AudioListener.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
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

    auto click = [&](const char* name) {
        s.FindPath(std::string("Menu/MenuPanel/") + name)->GetComponent<Button>()->Click();
        f.Frames(1);
    };
    click("Pause");
    EXPECT_EQ(0.0f, f.engine.time().timeScale);
    EXPECT_EQ(0.0f, AudioListener::volume);
    click("Speed4");
    EXPECT_EQ(4.0f, f.engine.time().timeScale);
    // Resume goes to normal speed, not back to the 4x in force just before, and it closes the
    // panel as well.
    click("Resume");
    EXPECT_EQ(1.0f, f.engine.time().timeScale);
    EXPECT_FALSE(panel->activeInHierarchy());

    const Dropdown* aircraft = s.FindPath("Menu/MenuPanel/Aircraft")->GetComponent<Dropdown>();
    ASSERT_EQ(1u, aircraft->options.size());
    EXPECT_EQ("Sailplane", aircraft->options[0]);

    keys.Tap("M");  // open again: a closed menu's buttons take no clicks
    f.Frames(2);
    click("Quit");
    // Quit only leaves a request on the engine. Frames still run after it, so the test can go on
    // to the restart.
    EXPECT_TRUE(f.engine.quitRequested());
    const int reloads = f.engine.reloadCount();
    click("Restart");
    EXPECT_EQ(reloads + 1, f.engine.reloadCount());
    // Fetched through f.scene() again, because `s` and `panel` belong to the scene before the
    // restart. The new one starts with its menu closed.
    EXPECT_FALSE(f.scene().FindPath("Menu/MenuPanel")->activeInHierarchy());
}

// The menu says what state the game is in: "Paused" over the panel while paused, and the
// speed in force lit among Pause, 1x, 2x and 4x, however it was set (a button, a timeline, the
// restart's return to normal speed).
TEST(MenuTest, ItShowsPausedAndMarksTheSpeedInForce) {
    test::SceneFixture f;
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
    f.Frames(1);
    Scene& s = f.scene();
    // Opened directly, without the key, since only the marks and the title matter here.
    s.FindPath("Menu/MenuPanel")->SetActive(true);
    const SpeedChoice* choice = s.FindPath("Menu")->GetComponent<SpeedChoice>();
    ASSERT_NE(choice, nullptr);
    const char* const buttons[] = {"Pause", "Speed1", "Speed2", "Speed4"};
    // Joins the names of the buttons that have the chosen colour. Two lit at once would give
    // "Pause Speed1" and none gives an empty string, so comparing with one name also proves that
    // the others are unlit.
    auto lit = [&] {
        std::string on;
        const Color chosen = choice->chosenColor;
        for (const char* b : buttons)
            if (s.FindPath(std::string("Menu/MenuPanel/") + b)->GetComponent<Image>()->color ==
                chosen)
                on += std::string(on.empty() ? "" : " ") + b;
        return on;
    };
    auto title = [&] { return s.FindPath("Menu/MenuPanel/Title")->GetComponent<Text>()->text; };
    EXPECT_EQ(lit(), "Speed1");
    EXPECT_EQ(title(), "Menu");
    // The cases run in one scene, each from the state the last one left. Pause is thus reached
    // from 1x and from 4x, and the title has to change back to "Menu" both times.
    const struct {
        const char* button;
        const char* lit;
        const char* title;
    } cases[] = {{"Pause", "Pause", "Paused"},
                 {"Speed2", "Speed2", "Menu"},
                 {"Speed4", "Speed4", "Menu"},
                 {"Pause", "Pause", "Paused"},
                 {"Speed1", "Speed1", "Menu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        s.FindPath(std::string("Menu/MenuPanel/") + c.button)->GetComponent<Button>()->Click();
        f.Frames(1);
        EXPECT_EQ(lit(), c.lit);
        EXPECT_EQ(title(), c.title);
    }
    s.FindPath("Menu")->GetComponent<GameMan>()->SetTimeScale(0);  // as a timeline would
    f.Frames(1);
    EXPECT_EQ(title(), "Paused");
    EXPECT_EQ(lit(), "Pause");
    s.FindPath("Menu")->GetComponent<GameMan>()->SetTimeScale(3);  // no button for it
    f.Frames(1);
    // The mark on Pause must go even though no other button takes it over; a speed of 3 is also
    // not a pause, so the title returns to "Menu".
    EXPECT_EQ(lit(), "");
    EXPECT_EQ(title(), "Menu");
}

// The picture buttons store the choice the window draws by, and show which one holds; a
// stored choice shows from the start.
TEST(MenuTest, PictureButtonsStoreTheQualityAndShowTheChosenOne) {
    test::SceneFixture f;
    f.engine.settings().SetString("Quality", "High");
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/course.json");
    f.Start();
    f.Frames(1);
    Scene& s = f.scene();
    s.FindPath("Menu/MenuButton")->GetComponent<PanelToggle>()->Show();
    f.Frames(1);
    const QualityChoice& choice = *s.FindPath("Menu")->GetComponent<QualityChoice>();
    auto color = [&](const char* name) {
        return s.FindPath(std::string("Menu/MenuPanel/") + name)->GetComponent<Image>()->color;
    };
    // Checks all three buttons, the unchosen ones too, so a mark left behind on the last choice
    // fails as surely as a missing one.
    auto shows = [&](const char* chosen) {
        for (const char* name : {"QualityAuto", "QualityLow", "QualityHigh"}) {
            const Color c = color(name);
            // The std::string makes this a comparison of the text and not of two pointers. Only
            // red, green and blue are compared below, so the alpha may differ.
            const Color want = std::string(name) == chosen ? choice.chosenColor : choice.otherColor;
            EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b) << name;
        }
    };
    shows("QualityHigh");
    // The store holds High at the start, so in this order each click changes the value, and the
    // last one returns to High. The stored words are not the button names: QualityLow stores
    // "Low".
    const struct {
        const char* button;
        const char* stored;
    } clicks[] = {{"QualityLow", "Low"}, {"QualityAuto", "Auto"}, {"QualityHigh", "High"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        s.FindPath(std::string("Menu/MenuPanel/") + c.button)->GetComponent<Button>()->Click();
        f.Frames(1);
        EXPECT_EQ(c.stored, f.engine.settings().GetString("Quality"));
        shows(c.button);
    }
}

}  // namespace
}  // namespace aloft
