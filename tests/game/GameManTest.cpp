/*
 * Runs GameMan and AircraftManager inside whole engine scenes and checks the time scale, volume,
 * ignored layer pairs, restart and choice of aircraft that come out. Except in the test without a
 * fleet, the scene is written to a temporary file, because a restart loads it again from there.
 * The chosen aircraft travels from the dropdown through the settings store into the reloaded
 * scene: the store outlives a restart, while changes to nodes and fields do not. Nodes and
 * components must therefore be looked up again after a reload.
 */
#include "game/GameMan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Scrollbar.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A scene file on disk (a reload reads it again), with a menu dropdown and `count` aircraft.
std::string WriteScene(int count, const std::string& managerFields = "") {
    std::string craft;
    // The comma goes before each craft but the first, so a count of 0 leaves an empty but valid
    // list of children. The name that the dropdown lists is on the craft, the tag on its Body
    // child.
    for (int i = 0; i < count; ++i)
        craft += std::string(i ? ", " : "") + R"({"name": "Craft )" + std::to_string(i) +
                 R"(", "children": [{"name": "Body", "tag": "Aircraft_Player"}]})";
    const std::string text = R"({"objects": [
        {"name": "Game", "components": [{"type": "GameMan"},
          {"type": "AircraftManager", "playerCraftDropdown": {"ref": "HUD/Aircraft"},
           "aircraftContainer_Player": {"ref": "Fleet"})" +
                             managerFields + R"(}]},
        {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
          {"name": "Aircraft", "components": [{"type": "RectTransform"}, {"type": "Dropdown",
            "onValueChanged": [{"target": {"ref": "Game"}, "component": "AircraftManager",
                                "call": "OnChangePlayerCraft"}]}]}]},
        {"name": "Fleet", "children": [)" +
                             craft + "]}]}";
    // The count is the only thing that tells the files apart; scenes with the same count but other
    // managerFields would overwrite each other.
    const auto path =
        std::filesystem::path(::testing::TempDir()) / ("menu-" + std::to_string(count) + ".json");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // caller loads the path.
    std::ofstream(path) << text;
    return path.string();
}

TEST(GameManTest, LayersTimeScaleAndVolume) {
    test::SceneFixture f;
    f.engine.LoadScene(WriteScene(1));
    f.Start();
    const PhysicsWorld& physics = PhysicsWorld::Of(f.scene());
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 10));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 8));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 8));
    EXPECT_EQ(1.0f, AudioListener::volume);

    GameMan* game = f.scene().Find("Game")->GetComponent<GameMan>();
    struct Case {
        int scale;
        long long stepsPerSecond;
        float volume;
    };
    // A negative scale from code pauses and is as silent as 0.
    for (const Case& c :
         {Case{0, 0, 0.0f}, Case{1, 50, 1.0f}, Case{4, 200, 1.0f}, Case{-3, 0, 0.0f}}) {
        game->SetTimeScale(c.scale);
        // The step count runs on from case to case, so only the difference counts. 50 frames of
        // 0.02 s are one second: 50 fixed steps at scale 1 and 4 * 50 = 200 at scale 4.
        const long long before = f.engine.time().fixedStepCount;
        f.Frames(50, 0.02f);
        EXPECT_EQ(c.stepsPerSecond, f.engine.time().fixedStepCount - before) << c.scale;
        EXPECT_EQ(c.volume, AudioListener::volume) << c.scale;
    }

    // Paused, then restarted: normal speed again, and the scene as its file and the stored
    // settings make it (the aircraft moved and the choice stored before the restart).
    f.scene().FindPath("Fleet/Craft 0")->SetPosition({500, 500, 500});
    f.settings.SetInt(AircraftManager::kSettingKey, 0);
    game->SetTimeScale(0);
    game->ResetScene();
    // The restart is carried out by this frame. The lookups below start again from f.scene(), as
    // `game` belongs to the scene before it.
    f.Frames(1, 0.02f);
    EXPECT_EQ((Vec3{0, 0, 0}), f.scene().FindPath("Fleet/Craft 0")->position());
    EXPECT_EQ(0, f.scene().Find("Game")->GetComponent<AircraftManager>()->val);
    EXPECT_EQ(1, f.engine.reloadCount());
    EXPECT_EQ(1.0f, f.engine.time().timeScale);
    EXPECT_EQ(1.0f, AudioListener::volume);
}

TEST(AircraftManagerTest, ListsTheFleetAndFliesTheChosenOne) {
    test::SceneFixture f;
    f.engine.LoadScene(WriteScene(12));
    f.Start();
    f.Frames(1);
    Scene& s = f.scene();
    AircraftManager* m = s.Find("Game")->GetComponent<AircraftManager>();
    Dropdown* dropdown = s.FindPath("HUD/Aircraft")->GetComponent<Dropdown>();
    ASSERT_EQ(12u, dropdown->options.size());
    EXPECT_EQ("Craft 0", dropdown->options[0]);
    EXPECT_EQ("Craft 11", dropdown->options[11]);
    EXPECT_EQ(11, m->val);  // 20 is past the end of the list
    EXPECT_EQ(11, dropdown->value());
    // All twelve bodies carry the tag, so the search shows which craft flies: it must find the
    // last one, not the first in the file.
    EXPECT_EQ(s.FindPath("Fleet/Craft 11/Body"), s.FindWithTag("Aircraft_Player"));
    // Setting the dropdown to 11 at the start must not count as a new choice, or loading the scene
    // would itself cause a restart.
    EXPECT_EQ(0, f.engine.reloadCount());

    dropdown->SetValue(3);  // a new choice: stored, and flown from the restart
    f.Frames(1);
    EXPECT_EQ(1, f.engine.reloadCount());
    EXPECT_EQ(3, f.settings.GetInt(AircraftManager::kSettingKey));
    Scene& again = f.scene();
    EXPECT_EQ(again.FindPath("Fleet/Craft 3/Body"), again.FindWithTag("Aircraft_Player"));
    EXPECT_FALSE(again.FindPath("Fleet/Craft 11")->activeInHierarchy());
    EXPECT_EQ(3, again.FindPath("HUD/Aircraft")->GetComponent<Dropdown>()->value());
}

TEST(AircraftManagerTest, OpenedListScrollsToTheChoice) {
    struct Case {
        int val;
        float scrollbar;
    };
    test::SceneFixture f;
    f.engine.LoadScene(WriteScene(30));
    f.Start();
    f.Frames(1);
    AircraftManager* m = f.scene().Find("Game")->GetComponent<AircraftManager>();
    Dropdown* dropdown = f.scene().FindPath("HUD/Aircraft")->GetComponent<Dropdown>();
    m->OnClickPCraftDrpDwn();  // closed: nothing to scroll, no error
    dropdown->Show();
    // The bar stands at 1 for the start of the list and near 0 for its end. Choice 20 of 30 gives
    // 1 - 20/30 = 0.333. The same sum would give 0.1 for 27 and 0.9 for 3, but close to the ends
    // the bar is expected right at the end.
    for (const Case& c : {Case{20, 1.0f - 20.0f / 30.0f}, Case{27, 0.001f}, Case{3, 1.0f}}) {
        // Set on the field and not through the dropdown, whose change event would store the choice
        // and restart the scene.
        m->val = c.val;
        m->OnClickPCraftDrpDwn();
        const Scrollbar* bar = dropdown->list()->FindChild("Scrollbar")->GetComponent<Scrollbar>();
        EXPECT_NEAR(c.scrollbar, bar->value(), 1e-4f) << c.val;
    }
}

TEST(AircraftManagerTest, WithoutAFleetTheListNamesTheOneAircraft) {
    test::SceneFixture f;
    // No container is named here, so the aircraft has to be found by its tag. The tag is on
    // Fuselage, yet the list must show the name of the node above it.
    f.LoadText(R"({"objects": [
        {"name": "Game", "components": [{"type": "AircraftManager", "val": 0,
          "playerCraftDropdown": {"ref": "HUD/Aircraft"}}]},
        {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
          {"name": "Aircraft", "components": [{"type": "RectTransform"}, {"type": "Dropdown"}]}]},
        {"name": "Trainer", "children": [{"name": "Fuselage", "tag": "Aircraft_Player"}]}]})");
    f.Start();
    const Dropdown* d = f.scene().FindPath("HUD/Aircraft")->GetComponent<Dropdown>();
    ASSERT_EQ(1u, d->options.size());
    EXPECT_EQ("Trainer", d->options[0]);
    EXPECT_TRUE(f.scene().Find("Trainer")->activeSelf());
}

TEST(AircraftManagerTest, AnEmptyFleetIsNoError) {
    test::SceneFixture f;
    f.engine.LoadScene(WriteScene(0));
    f.Start();
    f.Frames(1);
    AircraftManager* m = f.scene().Find("Game")->GetComponent<AircraftManager>();
    m->OnClickPCraftDrpDwn();
    // No craft stands behind index 2. The frame that follows gives a reload time to happen, so
    // that the count of 0 means something.
    m->OnChangePlayerCraft(2);
    f.Frames(1);
    EXPECT_EQ(0, f.engine.reloadCount());
    EXPECT_TRUE(f.scene().FindPath("HUD/Aircraft")->GetComponent<Dropdown>()->options.empty());
}

}  // namespace
}  // namespace aloft
