/*
 * Handles what the menu asks of the game: clock speed, sound, restart, quit, replay and flight
 * log, and which aircraft is flown. GameMan sets the clock and master volume itself and passes the
 * rest to the scene as requests. AircraftManager builds its list and picks the active aircraft in
 * onLoad, then fills the dropdown in onStart. A new choice goes into the settings store and asks
 * for a reload, so the next onLoad puts it into effect.
 */
#include "game/GameMan.h"

#include <algorithm>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Scrollbar.h"

namespace aloft {

namespace {

// Searches depth first: a child's own scrollbar comes before those deeper in its branch, and the
// starting node itself is not examined. Null when there is none.
Scrollbar* FindScrollbar(const SceneNode& under) {
    for (SceneNode* child : under.children()) {
        if (auto* bar = child->GetComponent<Scrollbar>()) return bar;
        if (Scrollbar* deeper = FindScrollbar(*child)) return deeper;
    }
    return nullptr;
}

}  // namespace

void GameMan::onStart() {
    PhysicsWorld& physics = PhysicsWorld::Of(scene());
    physics.IgnoreLayerCollision(8, 9);
    physics.IgnoreLayerCollision(9, 10);
    physics.IgnoreLayerCollision(10, 8);
    AudioListener::volume = 1.0f;
}

void GameMan::SetTimeScale(int timeScale) {
    // A negative scale from code pauses, and a paused game is silent whatever asked for it.
    timeScale = std::clamp(timeScale, 0, kMaxTimeScale);
    // Clock and volume both use the clamped value, so -3 gives 0 and silence, and 250 gives 100
    // with sound.
    scene().time().timeScale = static_cast<float>(timeScale);
    AudioListener::volume = timeScale > 0 ? 1.0f : 0.0f;
}

void GameMan::ResetScene() {
    scene().Announce("restart: back at the launch");
    scene().RequestReload();
    // A restart chosen while paused would otherwise leave the clock stopped and the sound off. The
    // scene is still used after RequestReload, so this relies on the reload not happening inside
    // that call.
    scene().time().timeScale = 1.0f;
    AudioListener::volume = 1.0f;
}

void GameMan::QuitGame() {
    scene().RequestQuit();
}

void GameMan::ReplayLastFlight() {
    scene().RequestReplay();
}

void GameMan::SaveFlightLog() {
    scene().RequestFlightLog();
}

void AircraftManager::onLoad() {
    airCraft_Player.clear();
    if (SceneNode* container = aircraftContainer_Player.get()) {
        for (SceneNode* child : container->children()) airCraft_Player.emplace_back(child);
    } else if (SceneNode* player = FindPlayerAircraft(scene())) {
        // A scene of one aircraft needs no fleet: the list names the aircraft flown.
        while (player->parent()) player = player->parent();
        airCraft_Player.emplace_back(player);
    }
    numOfPlayerCraft = static_cast<int>(airCraft_Player.size());
    // flown_ stays -1 here, which makes OnChangePlayerCraft ignore the dropdown.
    if (numOfPlayerCraft == 0) return;
    // The clamp covers the stored number and the fallback alike: with three aircraft and nothing
    // stored, the default 20 becomes 2.
    val = std::clamp(scene().settings().GetInt(kSettingKey, val), 0, numOfPlayerCraft - 1);
    flown_ = val;
    for (int i = 0; i < numOfPlayerCraft; ++i)
        airCraft_Player[static_cast<size_t>(i)]->SetActive(i == flown_);
}

void AircraftManager::onStart() {
    Dropdown* dropdown = playerCraftDropdown.get();
    if (!dropdown) return;
    std::vector<std::string> names;
    for (const Handle<SceneNode>& craft : airCraft_Player)
        if (const SceneNode* n = craft.get()) names.push_back(n->name());
    dropdown->ClearOptions();
    // The options must be in place first, since the value is clamped to them.
    dropdown->AddOptions(names);
    // Clamped by the dropdown; its notification brings `val` into the list.
    dropdown->SetValue(val);
    dropdown->RefreshShownValue();
}

void AircraftManager::OnChangePlayerCraft(int newVal) {
    val = newVal;
    // The value onStart sets is the one already flown; without this test each load could ask for
    // another.
    if (flown_ < 0 || val == flown_) return;
    scene().settings().SetInt(kSettingKey, val);
    scene().Announce(
        "aircraft: " +
        airCraft_Player[static_cast<size_t>(std::clamp(val, 0, numOfPlayerCraft - 1))]->name());
    scene().RequestReload();
}

void AircraftManager::OnClickPCraftDrpDwn() {
    const Dropdown* dropdown = playerCraftDropdown.get();
    const int n = numOfPlayerCraft;
    if (!dropdown || n <= 0) return;
    Scrollbar* bar = FindScrollbar(dropdown->node());
    if (!bar) return;  // the list is closed
    const int v = val;
    // The last four entries scroll fully to the end and entries 0 to 4 to the start; between them
    // the position is proportional. With n = 10, v = 2 gives 1.0, v = 5 gives 0.5 and v = 7 gives
    // 0.001.
    const int p = v >= n - 4 ? n : v > 4 ? v : 0;
    bar->SetValue(1.0f - std::clamp(static_cast<float>(p) / static_cast<float>(n), 0.0f, 0.999f));
}

void GameMan::Reflect(Reflection<GameMan>& r) {
    ALOFT_OPERATION(r, SetTimeScale).Range(0, kMaxTimeScale);
    ALOFT_OPERATION(r, ResetScene);
    ALOFT_OPERATION(r, QuitGame);
    ALOFT_OPERATION(r, ReplayLastFlight);
    ALOFT_OPERATION(r, SaveFlightLog);
}

void AircraftManager::Reflect(Reflection<AircraftManager>& r) {
    ALOFT_FIELD(r, val);
    ALOFT_FIELD(r, playerCraftDropdown);
    ALOFT_FIELD(r, aircraftContainer_Player);
    ALOFT_COMPUTED(r, airCraft_Player);
    ALOFT_COMPUTED(r, numOfPlayerCraft);
    ALOFT_OPERATION(r, OnChangePlayerCraft);
    ALOFT_OPERATION(r, OnClickPCraftDrpDwn);
    ALOFT_STATE(r, flown);
}

ALOFT_COMPONENT(GameMan)
ALOFT_COMPONENT(AircraftManager)

}  // namespace aloft
