#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Dropdown;
class SceneNode;

// Scene control for the menu: at start the physics layers 8, 9 and 10 stop colliding with each
// other (each still collides with itself) and the master volume is full; the operations pause
// and speed up the game clock, restart the flight and quit.
class GameMan : public Component {
public:
    void onStart() override;

    // 0 pauses (and mutes), 1 is normal speed, a larger whole number runs that many times faster
    // (at most kMaxTimeScale); a negative one from code pauses.
    void SetTimeScale(int timeScale);
    static constexpr int kMaxTimeScale = 100;
    // The flight again from the scene file: every component starts afresh from its defaults and
    // the stored settings, at normal speed.
    void ResetScene();
    void QuitGame();
    // The menu's "Replay last flight" and "Save flight log": asked of the window, which keeps
    // the flight and plays it, or writes the log beside its screenshots.
    void ReplayLastFlight();
    void SaveFlightLog();

    static void Reflect(Reflection<GameMan>& r);
};

// The menu's aircraft list: the children of `aircraftContainer_Player`, by name, in child order;
// without a container, the one aircraft of the scene (the root of the player's aircraft).
// The chosen one is the aircraft flown: the others are made inactive when the scene loads, so
// everything that looks for the player's aircraft finds the chosen one. A new choice is stored
// (the "PlayerCraft" setting) and takes effect at once through a restart of the flight; the
// next run starts with it.
class AircraftManager : public Component {
public:
    static constexpr const char* kSettingKey = "PlayerCraft";

    int val = 20;  // the chosen entry; kept within the list
    Handle<Dropdown> playerCraftDropdown;
    Handle<SceneNode> aircraftContainer_Player;
    std::vector<Handle<SceneNode>> airCraft_Player;
    int numOfPlayerCraft = 0;

    void onLoad() override;
    void onStart() override;

    // The dropdown's value changed.
    void OnChangePlayerCraft(int newVal);
    // The dropdown's list opened: scroll it so the chosen entry is in view.
    void OnClickPCraftDrpDwn();

    static void Reflect(Reflection<AircraftManager>& r);

private:
    int flown_ = -1;  // the entry flown in this load; -1 with no aircraft
};

}  // namespace aloft
