/*
 * Checks that a scene's help line names the keys its pilot needs, and that its goal line shows and
 * later fades. The keys come from two sources: a list written by hand beside each scene file, and
 * the key fields and axis bindings of the components in the loaded scene. Both are looked up as
 * whole words in the help text. A new kind of component that reads keys has to be added to
 * KeysTheSceneReads, or only the hand-written lists can cover it.
 */
#include "game/SceneHelp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ai/Weapons.h"
#include "game/CrashMonitor.h"
#include "game/PanelToggle.h"
#include "game/TaskManager.h"
#include "input/ChannelGate.h"
#include "input/InputManager.h"
#include "input/SliderAxis.h"
#include "platform/devices/InputBindings.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Text.h"
#include "systems/HangglideControl.h"
#include "systems/SimpleMotor.h"
#include "systems/TowRelease.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "views/CamControl.h"

namespace aloft {
namespace {

// The words of a help line: "A/D gear, hold E" gives A, D, gear, hold, E.
std::set<std::string> Words(const std::string& line) {
    std::set<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be inserted, since a word is
    // stored only when a separator follows it.
    for (char c : line + " ") {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have for bytes outside ASCII.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// The match is exact and minds the case: "e" in the text does not name the key E. The four arrow
// keys also count as named by one word, so "Arrows steer" covers Up and Left but not W.
bool Names(const std::set<std::string>& words, const std::string& key) {
    if (words.count(key)) return true;
    const bool arrow = key == "Up" || key == "Down" || key == "Left" || key == "Right";
    return arrow && (words.count("Arrows") || words.count("arrows"));
}

struct SceneKeys {
    const char* file;
    std::vector<std::string> keys;  // what a pilot of that scene must be told
};

// GoogleTest finds this by the argument's type and prints the file name in its messages instead of
// the struct's raw bytes. It has to stay in the namespace of SceneKeys to be found.
void PrintTo(const SceneKeys& s, std::ostream* os) {
    *os << s.file;
}

class SceneKeyHelp : public ::testing::TestWithParam<SceneKeys> {};

// Every key that the scene's own components read, so that a key added to a scene without a word
// in its help shows up here too.
std::vector<std::string> KeysTheSceneReads(Scene& scene, const InputBindings& bindings) {
    std::vector<std::string> keys;
    // An empty field is left out: Words never yields an empty word, so an empty key could not be
    // matched and would fail the scene.
    auto add = [&keys](const std::string& k) {
        if (!k.empty()) keys.push_back(k);
    };
    // Adds the keys of both directions. An axis that has no entry in the bindings adds nothing and
    // raises no error.
    auto addAxis = [&](const std::string& axis) {
        if (const InputBindings::Axis* a = bindings.FindAxis(axis)) {
            for (const std::string& k : a->positive) add(k);
            for (const std::string& k : a->negative) add(k);
        }
    };
    for (CamControl* c : scene.FindComponents<CamControl>()) {
        add(c->keyCode_ChangeCam);
        add(c->keyCode_WatchAI);
    }
    for (TaskManager* c : scene.FindComponents<TaskManager>()) add(c->key_NextPoint);
    for (Cannon* c : scene.FindComponents<Cannon>()) add(c->key_Fire);
    for (TowRelease* c : scene.FindComponents<TowRelease>()) add(c->releaseKey);
    for (CrashMonitor* c : scene.FindComponents<CrashMonitor>()) add(c->restartKey);
    for (PanelToggle* c : scene.FindComponents<PanelToggle>()) add(c->key);
    if (!scene.FindComponents<SimpleMotor>().empty()) {
        add("A");  // the gearbox's keys, fixed in the motor
        add("D");
    }
    // A slider counts only while its node is active and its gate, if it has one, is open, so the
    // help need not name keys that do nothing in this scene. This is the state at the time of the
    // call, which is why the test starts the scene and runs frames first.
    for (SliderAxis* c : scene.FindComponents<SliderAxis>()) {
        const ChannelGate* gate = c->node().GetComponent<ChannelGate>();
        if (c->node().activeInHierarchy() && (!gate || gate->active())) addAxis(c->axis);
    }
    for (HangglideControl* c : scene.FindComponents<HangglideControl>()) {
        addAxis(c->inputKey_Pitch);
        addAxis(c->inputKey_Roll);
    }
    if (!scene.FindComponents<InputManager>().empty()) {
        addAxis("TiltRoll");  // the stand-in phone's tilt
        addAxis("TiltPitch");
    }
    return keys;
}

TEST_P(SceneKeyHelp, NamesEveryKeyOfTheSceneAndShowsItsGoal) {
    const SceneKeys& s = GetParam();
    test::UiFixture f;
    InputBindings bindings =
        InputBindings::FromFile(std::string(ALOFT_SOURCE_DIR) + "/assets/input/bindings.json");
    // The same bindings serve the running scene and the search for its keys, so the two cannot
    // disagree.
    f.input.SetBindings(bindings);
    LoadSceneFile(f.NewScene(), std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + s.file);
    f.Start();
    f.Frames(2);
    const std::vector<SceneHelp*> helps = f.scene().FindComponents<SceneHelp>();
    ASSERT_EQ(helps.size(), 1u);
    const SceneHelp& help = *helps[0];
    ASSERT_TRUE(help.keysText) << "no key line";
    ASSERT_TRUE(help.goalText) << "no goal line";
    const std::string line = help.keysText->text;
    const std::set<std::string> words = Words(line);
    // The two loops back each other up. The first also covers keys that KeysTheSceneReads does not
    // look for; the second finds keys that the list by hand forgot.
    for (const std::string& key : s.keys) EXPECT_TRUE(Names(words, key)) << key << ": " << line;
    for (const std::string& key : KeysTheSceneReads(f.scene(), bindings))
        EXPECT_TRUE(Names(words, key)) << "the scene reads " << key << ": " << line;
    EXPECT_FALSE(help.goalText->text.empty());
    EXPECT_TRUE(help.goalText->node().activeInHierarchy());
    // Two frames after the start the goal must still be readable; a goal that is active but nearly
    // transparent would pass the checks above.
    EXPECT_GT(help.goalText->color.a, 0.5f);
}

const std::vector<std::string> kFlying = {"Up", "Down", "Left", "Right", "Space", "M", "Backspace"};
// Takes its list by value because it appends to it: With({"R", "F"}) gives R, F and then the seven
// keys of kFlying. The order does not matter, as each key is looked up alone.
std::vector<std::string> With(std::vector<std::string> more) {
    more.insert(more.end(), kFlying.begin(), kFlying.end());
    return more;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneKeyHelp,
                         ::testing::Values(SceneKeys{"default.json", With({"W", "S", "Z", "X"})},
                                           SceneKeys{"airfield.json", With({"W", "S", "Z", "X"})},
                                           SceneKeys{"hangglider.json", kFlying},
                                           SceneKeys{"ridge.json", kFlying},
                                           SceneKeys{"thermals.json", kFlying},
                                           SceneKeys{"winch.json", With({"E", "Q", "T"})},
                                           SceneKeys{"rover.json", With({"W", "S", "A", "D"})},
                                           SceneKeys{"course.json", With({"Tab", "Z", "X"})},
                                           SceneKeys{"formation.json", With({"I", "Z", "X"})},
                                           SceneKeys{"range.json", With({"R", "F"})}),
                         [](const ::testing::TestParamInfo<SceneKeys>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the ending is cut off: "default.json" becomes "default".
                             // A scene file with a hyphen in its name would need more than this.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// The goal stays in full for goalSeconds, fades over fadeSeconds and is then hidden; a paused
// game holds it.
TEST(SceneHelp, TheGoalFadesAfterItsSecondsAndAPauseHoldsIt) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "Goal", "components": [{"type": "RectTransform"},
                 {"type": "Text", "color": [1, 1, 1, 0.8]}]},
                {"name": "Keys", "components": [{"type": "RectTransform"}, {"type": "Text"},
                 {"type": "SceneHelp", "goal": "Fly", "keys": "E reels in",
                  "goalText": "HUD/Goal", "keysText": "HUD/Keys",
                  "goalSeconds": 2, "fadeSeconds": 1}]})");
    Text& goal = f.Get<Text>("HUD/Goal");
    EXPECT_EQ(goal.text, "Fly");
    EXPECT_EQ(f.Get<Text>("HUD/Keys").text, "E reels in");
    f.Frames(60);  // 1 s
    EXPECT_FLOAT_EQ(goal.color.a, 0.8f);
    f.Frames(90);  // 2.5 s: half way through the fade
    // 150 frames are 2.5 s, half a second into a fade of one second. The fade scales the text's
    // own alpha: 0.8 * 0.5 = 0.4. One frame changes it by 0.8 / 60 = 0.013, so the tolerance
    // allows for about one frame.
    EXPECT_NEAR(goal.color.a, 0.4f, 0.02f);
    f.scene().time().timeScale = 0.0f;
    // These are 5 s of frames with only half a second of the fade left, so a fade that ignored the
    // time scale would have ended by now.
    f.Frames(300);
    EXPECT_NEAR(goal.color.a, 0.4f, 0.02f) << "paused";
    EXPECT_TRUE(goal.node().activeSelf());
    f.scene().time().timeScale = 1.0f;
    f.Frames(45);  // 3.25 s
    EXPECT_FALSE(goal.node().activeSelf());
    EXPECT_EQ(f.Get<Text>("HUD/Keys").text, "E reels in") << "the key line stays";
}

}  // namespace
}  // namespace aloft
