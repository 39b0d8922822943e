/*
 * Runs the atmosphere panel against a settings store and checks that the controls, their labels,
 * the store and the Wind agree. At the start the stored values go through SettingsManager to the
 * controls and the wind; later a moved control calls the manager, which brings the label, the
 * store and, for most settings, the running wind up to date. Handing one store to two runs in turn
 * plays a player leaving the game and coming back. Speeds are stored and shown in knots, while
 * Wind holds them divided by 1.94.
 */
#include "game/SettingsManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "atmosphere/Wind.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SharedStatics.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/support/Approx.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// The atmosphere panel's controls bound to the manager, as a scene wires them, and a Wind over
// no terrain. The sliders' ranges are the default scene's.
constexpr const char* kScene = R"({"objects": [
  {"name": "Air", "components": [{"type": "Wind"},
     {"type": "SettingsManager", "wind": "Air",
      "sldr_WindSpd": "UI/Spd", "txt_WindSpd": "UI/SpdText",
      "sldr_WindDir": "UI/Dir", "txt_WindDir": "UI/DirText",
      "tgl_ShowThermals": "UI/ShowThermals", "tgl_Thermals": "UI/Thermals",
      "tgl_ShowWind": "UI/ShowWind", "calibrateBtn": "UI/Calibrate"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "Spd", "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 30,
        "onValueChanged": [{"target": "Air", "component": "SettingsManager", "call": "ChangeWindSpd"}]}]},
     {"name": "SpdText", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
     {"name": "Dir", "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 360,
        "onValueChanged": [{"target": "Air", "component": "SettingsManager", "call": "ChangeWindDir"}]}]},
     {"name": "DirText", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
     {"name": "ShowThermals", "components": [{"type": "RectTransform"}, {"type": "Toggle",
        "onValueChanged": [{"target": "Air", "component": "SettingsManager", "call": "TglShowThermals"}]}]},
     {"name": "Thermals", "components": [{"type": "RectTransform"}, {"type": "Toggle",
        "onValueChanged": [{"target": "Air", "component": "SettingsManager", "call": "TglThermals"}]}]},
     {"name": "ShowWind", "components": [{"type": "RectTransform"}, {"type": "Toggle",
        "onValueChanged": [{"target": "Air", "component": "SettingsManager", "call": "TglShowWind"}]}]},
     {"name": "Calibrate", "active": false, "components": [{"type": "RectTransform"}]}]}]})";

// The tests for a first run and for an incomplete file loop over these, so a new setting has to be
// added here for its default to be checked.
const char* const kKeys[] = {SettingsManager::prefKey_ShowThermals,
                             SettingsManager::prefKey_Thermals, SettingsManager::prefKey_WindSpd,
                             SettingsManager::prefKey_WindDir, SettingsManager::prefKey_ShowWind};

// One run of the game: the scene loaded and started against a settings store.
struct GameRun {
    // The store belongs to the caller and is taken by reference, so it must outlive the run. It
    // can be read during the run and then given to the next one.
    explicit GameRun(SettingsStore& store) : engine(input, store, 1) {
        LoadSceneJson(engine.NewScene(), ParseJsonText(kScene, "atmosphere.json"),
                      "atmosphere.json");
        engine.Start();
        // With this frame done, the stored or default values have reached the controls and the
        // wind, and a test can check them straight after construction.
        engine.Frame(1.0f / 60.0f);
    }
    // Static state belongs to the process and not to the engine, so without this a later run or
    // test could start with what this one left. The body of a destructor runs before the members
    // are destroyed, so the engine still exists here.
    ~GameRun() { SharedStatics::ResetAll(); }

    // Nothing is checked on the way: the path and the component must both be in kScene, or a null
    // pointer is dereferenced.
    template <typename T>
    T& Get(const std::string& path) {
        return *engine.scene().FindPath(path)->GetComponent<T>();
    }
    Wind& wind() { return Get<Wind>("Air"); }
    SettingsManager& manager() { return Get<SettingsManager>("Air"); }

    // Declared before the engine, which is given it in the constructor: members are built in this
    // order and destroyed in reverse, so the input is there for the engine's whole life.
    Input input;
    Engine engine;
};

TEST(SettingsManagerTest, FirstRunWritesEveryKeyAsZeroAndStartsTheWindCalm) {
    SettingsStore store = SettingsStore::InMemory();
    GameRun run(store);
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        // The value alone would not prove that the key was written, because 0 is also what a
        // setting without a key counts as.
        EXPECT_TRUE(store.HasKey(key));
        EXPECT_EQ(store.GetFloat(key), 0.0f);
    }
    EXPECT_EQ(run.Get<Text>("UI/SpdText").text, "0.0 kn");
    EXPECT_EQ(run.Get<Text>("UI/DirText").text, "0\u00b0");
    for (const char* t : {"UI/ShowThermals", "UI/Thermals", "UI/ShowWind"})
        EXPECT_FALSE(run.Get<Toggle>(t).isOn()) << t;
    EXPECT_TRUE(run.wind().initComplete()) << "the manager's start starts the wind";
    EXPECT_FALSE(run.wind().thermals);
    EXPECT_EQ(run.wind().windSpd, 0.0f);
    // The scene file has this node inactive, so it is the start of the run that switched it on.
    EXPECT_TRUE(run.engine.scene().FindPath("UI/Calibrate")->activeSelf());
}

TEST(SettingsManagerTest, ALaterRunRestoresTheStoredSettings) {
    SettingsStore store = SettingsStore::InMemory();
    // The keys are spelled out here instead of taken from the manager's constants. If a constant
    // were renamed, settings already on players' disks would no longer be found, and this test
    // would fail.
    store.SetInt("ShowThermals", 1);
    store.SetInt("Thermals", 1);
    store.SetFloat("WindSpd", 10.0f);
    store.SetFloat("WindDir", 270.0f);
    store.SetInt("ShowWind", 7);  // any non-zero value is on
    GameRun run(store);
    EXPECT_EQ(run.Get<Slider>("UI/Spd").value(), 10.0f);
    EXPECT_EQ(run.Get<Text>("UI/SpdText").text, "10.0 kn");
    EXPECT_EQ(run.Get<Slider>("UI/Dir").value(), 270.0f);
    EXPECT_EQ(run.Get<Text>("UI/DirText").text, "270\u00b0");
    for (const char* t : {"UI/ShowThermals", "UI/Thermals", "UI/ShowWind"})
        EXPECT_TRUE(run.Get<Toggle>(t).isOn()) << t;
    Wind& w = run.wind();
    EXPECT_TRUE(w.thermals);
    EXPECT_TRUE(w.showThermals);
    EXPECT_TRUE(w.useWindStreams);
    EXPECT_NEAR(w.windSpd, 10.0f / 1.94f, 1e-5f);
    test::ExpectNear({1, 0, 0}, w.windDir);  // from 270 degrees: blowing toward +x
    // The speed times the direction: 10 / 1.94 = 5.155, all of it along x.
    test::ExpectNear({10.0f / 1.94f, 0, 0}, Wind::globalWind);
    // Putting the value on the slider can call ChangeWindSpd, which stores it again. It must come
    // back in knots, not as the 5.155 that the wind holds.
    EXPECT_EQ(store.GetFloat("WindSpd"), 10.0f);
}

TEST(SettingsManagerTest, OnlyAMissingShowThermalsKeyMeansAFirstRun) {
    SettingsStore store = SettingsStore::InMemory();
    // The value is 0 on purpose: that the key exists is what counts, not what it holds.
    store.SetInt("ShowThermals", 0);
    store.SetFloat("WindDir", 90.0f);
    GameRun run(store);
    // The missing speed is taken as 0 but not written, unlike in the next test, where ShowThermals
    // is missing too.
    EXPECT_FALSE(store.HasKey("WindSpd")) << "nothing written as defaults";
    EXPECT_EQ(run.wind().windSpd, 0.0f);
    EXPECT_EQ(run.Get<Text>("UI/DirText").text, "90\u00b0");
}

// A hand-written file (a scene's wind settings) that lacks the switches: every stored key is
// used, and only the missing ones are written, with their defaults.
TEST(SettingsManagerTest, AFileWithTheWindButNotEveryKeyKeepsItsWind) {
    struct Case {
        const char* what;
        float speed, from;  // stored; a negative speed: not stored
        int thermals;       // stored Thermals; -1: not stored
    };
    const Case cases[] = {
        {"speed and direction", 10.0f, 270.0f, -1},
        {"speed alone", 12.0f, -1.0f, -1},
        {"the thermals switch alone", -1.0f, -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore store = SettingsStore::InMemory();
        if (c.speed >= 0.0f) store.SetFloat("WindSpd", c.speed);
        if (c.from >= 0.0f) store.SetFloat("WindDir", c.from);
        if (c.thermals >= 0) store.SetInt("Thermals", c.thermals);
        GameRun run(store);
        // The -1 of a value that is not stored becomes the expected default of 0: the case with
        // speed 12 and no direction expects 12 and 0.
        const float speed = std::max(c.speed, 0.0f), from = std::max(c.from, 0.0f);
        EXPECT_NEAR(run.wind().windSpd, speed / 1.94f, 1e-5f);
        EXPECT_EQ(run.Get<Slider>("UI/Dir").value(), from);
        // Both -1 (not stored) and 0 would mean off, so only a stored 1 expects thermals.
        EXPECT_EQ(run.wind().thermals, c.thermals == 1);
        EXPECT_EQ(store.GetFloat("WindSpd"), speed);
        EXPECT_EQ(store.GetFloat("WindDir"), from);
        for (const char* key : kKeys) EXPECT_TRUE(store.HasKey(key)) << key << " written";
        // No case stores either of these two switches, so both must come out as the default of 0.
        EXPECT_EQ(store.GetInt("ShowThermals"), 0);
        EXPECT_EQ(store.GetInt("ShowWind"), 0);
    }
}

TEST(SettingsManagerTest, MovedControlsShowStoreAndPassOnTheirValues) {
    SettingsStore store = SettingsStore::InMemory();
    GameRun run(store);
    struct Case {
        const char* slider;
        const char* label;
        const char* key;
        float value;
        const char* shown;
    } cases[] = {
        {"UI/Dir", "UI/DirText", "WindDir", 89.7f, "90\u00b0"},
        {"UI/Dir", "UI/DirText", "WindDir", 45.4f, "45\u00b0"},
        {"UI/Spd", "UI/SpdText", "WindSpd", 7.84f, "7.8 kn"},
        {"UI/Spd", "UI/SpdText", "WindSpd", 10.0f, "10.0 kn"},
    };
    // The order matters: the last direction, 45.4, and the last speed, 10, are what the checks
    // after the loop rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider << " " << c.value);
        run.Get<Slider>(c.slider).SetValue(c.value);
        // Only the label is rounded: 89.7 is shown as 90 and 7.84 as 7.8, while the store keeps
        // the full value. No frame runs between the move and these checks, so both must follow
        // within SetValue itself.
        EXPECT_EQ(run.Get<Text>(c.label).text, c.shown);
        EXPECT_EQ(store.GetFloat(c.key), c.value);
    }
    run.engine.Frame(1.0f / 60.0f);
    // From 45.4 degrees, a little east of north-east: toward -x and -z, sin 45.4 = 0.71203 of
    // it along x and cos 45.4 = 0.70215 along z.
    test::ExpectNear({-0.71203f, 0, -0.70215f}, run.wind().windDir, 1e-4f);

    // The same wind as a run started with 10 knots stored.
    SettingsStore stored = SettingsStore::InMemory();
    stored.SetInt("ShowThermals", 0);
    stored.SetFloat("WindSpd", 10.0f);
    // Read before the second run starts, because the two runs live in one process and share its
    // static state.
    const float moved = run.wind().windSpd;
    GameRun again(stored);
    // Compared exactly and without a tolerance: a moved slider and a stored value must go through
    // the same conversion.
    EXPECT_EQ(again.wind().windSpd, moved);

    // UI/Thermals is left out, as the running wind does not take that switch up; the next test
    // covers it.
    for (const char* t : {"UI/ShowThermals", "UI/ShowWind"}) {
        run.Get<Toggle>(t).SetIsOn(true);
        // Cutting off the three characters of "UI/" leaves the key, as in "UI/ShowWind" and
        // "ShowWind". This works only while nodes and keys have the same names.
        EXPECT_EQ(store.GetInt(std::string(t).substr(3)), 1) << t;
    }
    EXPECT_TRUE(run.wind().showThermals);
    EXPECT_TRUE(run.wind().useWindStreams) << "streams shown at once";
}

TEST(SettingsManagerTest, ThermalsSwitchedOnInFlightAreStoredAndComeAtTheNextLoad) {
    SettingsStore store = SettingsStore::InMemory();
    {
        GameRun run(store);
        run.Get<Toggle>("UI/Thermals").SetIsOn(true);
        EXPECT_EQ(store.GetInt("Thermals"), 1);
        EXPECT_FALSE(run.wind().thermals) << "the wind started once, with thermals off";
    }
    // The first run has ended with its block and its statics are reset, so only the store can
    // carry the switch over.
    GameRun next(store);
    EXPECT_TRUE(next.wind().thermals);
}

TEST(SettingsManagerTest, AStoredValueBeyondTheSliderIsTakenAsTheSliderHoldsIt) {
    SettingsStore store = SettingsStore::InMemory();
    store.SetInt("ShowThermals", 0);
    store.SetFloat("WindSpd", 500.0f);  // a hand-edited file
    // Has to exist before the run, since the message is logged while the run is being constructed.
    Log::Capture log;
    GameRun run(store);
    EXPECT_TRUE(log.Contains("WindSpd 500"));
    EXPECT_EQ(run.Get<Text>("UI/SpdText").text, "30.0 kn");
    EXPECT_NEAR(run.wind().windSpd, 30.0f / 1.94f, 1e-5f);
    // The limit of the slider, 30, replaces the 500 in the store as well, so the label, the wind
    // and the stored value agree again.
    EXPECT_EQ(store.GetFloat("WindSpd"), 30.0f);
}

// Through the file: every change is on disk at once, and the next run reads it back.
TEST(SettingsManagerTest, ChangesReachTheFileAtOnceAndTheNextRunReadsThem) {
    // The process id keeps test processes that run side by side out of each other's folder. Ids
    // are used again in time, so remains of an earlier run are removed first.
    const fs::path dir =
        fs::temp_directory_path() / ("aloft-atmos-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string path = (dir / "settings.json").string();
    {
        SettingsStore store(path);
        GameRun run(store);
        // A second store opened on the same path reads the file itself; asking `store` would show
        // only what it holds in memory.
        EXPECT_EQ(SettingsStore(path).GetFloat("WindSpd"), 0.0f);
        EXPECT_TRUE(SettingsStore(path).HasKey("ShowWind")) << "first-run keys written";
        // 12.5 and 200 have exact float values, so the checks can ask for equality after the trip
        // through the file.
        run.Get<Slider>("UI/Spd").SetValue(12.5f);
        run.Get<Slider>("UI/Dir").SetValue(200.0f);
        run.Get<Toggle>("UI/ShowWind").SetIsOn(true);
        SettingsStore onDisk(path);  // as another process would read it now
        EXPECT_EQ(onDisk.GetFloat("WindSpd"), 12.5f);
        EXPECT_EQ(onDisk.GetFloat("WindDir"), 200.0f);
        EXPECT_EQ(onDisk.GetInt("ShowWind"), 1);
    }
    // The block above has closed the first store and its run, so what this one holds can only have
    // come from the file.
    SettingsStore store(path);
    GameRun next(store);
    EXPECT_EQ(next.Get<Text>("UI/SpdText").text, "12.5 kn");
    EXPECT_EQ(next.Get<Text>("UI/DirText").text, "200\u00b0");
    EXPECT_TRUE(next.Get<Toggle>("UI/ShowWind").isOn());
    // The checks above are EXPECTs, which carry on after a failure, so a failed check does not
    // leave the folder behind.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace aloft
