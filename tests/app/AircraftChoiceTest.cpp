// The default scene's fleet: the aircraft chosen in the menu is the one flown, watched and
// measured, from the restart that follows the choice and in the next run of the game.

#include <gtest/gtest.h>

#include <string>

#include "game/FloatingOrigin.h"
#include "game/GameMan.h"
#include "input/ChannelGate.h"
#include "instruments/FlightInfo.h"
#include "platform/devices/InputBindings.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Dropdown.h"
#include "tests/support/SceneFixture.h"
#include "views/CamControl.h"
#include "views/MiniMap.h"

namespace aloft {
namespace {

struct Game {
    test::SceneFixture f;
    Game() {
        f.input.SetBindings(
            InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json"));
    }
    void Run() {
        f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
        f.Start();
        f.Frames(30);
    }
    Scene& s() { return f.scene(); }
    // What every part of the game takes for the aircraft flown.
    void ExpectFlown(const std::string& craft, const std::string& body) {
        SceneNode* flown = s().FindPath("Aircraft/" + craft + "/" + body);
        ASSERT_NE(nullptr, flown) << craft;
        EXPECT_EQ(flown, FindPlayerAircraft(s())) << craft;
        const RigidBody* rb = flown->GetComponent<RigidBody>();
        EXPECT_EQ(rb, CamControl::targetRB.get()) << "the camera watches " << craft;
        EXPECT_EQ(rb, s().FindPath("HUD/FlightPanel")->GetComponent<FlightInfo>()->rbObj.get())
            << "the panel reads " << craft;
        EXPECT_EQ(flown, MiniMap::target.get()) << "the map centres on " << craft;
        for (const char* other : {"Sailplane", "Trainer", "Hang glider"})
            EXPECT_EQ(craft == other, s().FindPath(std::string("Aircraft/") + other)->activeSelf())
                << other << " with " << craft << " chosen";
        // Only the flown aircraft's floating origin runs.
        int started = 0;
        for (FloatingOriginAdvanced* o : s().FindComponents<FloatingOriginAdvanced>())
            started += o->started() ? 1 : 0;
        EXPECT_EQ(1, started);
    }
};

TEST(AircraftChoiceTest, TheChosenAircraftFliesFromTheRestartAndInTheNextRun) {
    Game first;
    first.Run();
    first.ExpectFlown("Sailplane", "Fuselage");  // a first run flies the sailplane
    EXPECT_FALSE(first.s().FindPath("HUD/Throttle")->GetComponent<ChannelGate>()->active());

    Dropdown* menu = first.s().FindPath("Menu/MenuPanel/Aircraft")->GetComponent<Dropdown>();
    ASSERT_EQ(3u, menu->options.size());
    EXPECT_EQ("Trainer", menu->options[1]);
    menu->SetValue(1);
    first.f.Frames(30);
    EXPECT_EQ(1, first.f.engine.reloadCount());
    first.ExpectFlown("Trainer", "Fuselage");
    // The trainer has an engine: the throttle comes alive; it flies on from the launch.
    EXPECT_TRUE(first.s().FindPath("HUD/Throttle")->GetComponent<ChannelGate>()->active());
    EXPECT_GT(first.s()
                  .FindPath("Aircraft/Trainer/Fuselage")
                  ->GetComponent<RigidBody>()
                  ->velocity()
                  .Length(),
              8.0f);
    EXPECT_EQ(1, first.f.settings.GetInt("PlayerCraft"));

    Game next;  // the next run of the game, from the same settings
    next.f.settings.SetInt("PlayerCraft", first.f.settings.GetInt("PlayerCraft"));
    next.Run();
    next.ExpectFlown("Trainer", "Fuselage");
    EXPECT_EQ(1, next.s().FindPath("Menu/MenuPanel/Aircraft")->GetComponent<Dropdown>()->value());

    Game hang;
    hang.f.settings.SetInt("PlayerCraft", 2);
    hang.Run();
    hang.ExpectFlown("Hang glider", "Wing");
}

}  // namespace
}  // namespace aloft
