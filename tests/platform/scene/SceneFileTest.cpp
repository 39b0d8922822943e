/*
 * Checks how a scene file is loaded: templates with overrides, references between objects, the
 * error a bad scene raises, and limits on object count and message length. Good scenes are read
 * back through path lookups and component dumps. Bad ones must end in a LoadError that carries the
 * file, the JSON path and the reason. Mistakes in the text stop the load itself, while a component
 * that lacks something it needs fails later, when the scene starts, with the same kind of error. A
 * failed load must leave the running scene as it was.
 */
#include "platform/scene/SceneFile.h"

#include <gtest/gtest.h>

#include "platform/core/LoadError.h"
#include "platform/debug/HookRecorder.h"
#include "platform/debug/Spawner.h"
#include "platform/debug/Spinner.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneDump.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

const std::string kFixtures = std::string(ALOFT_SOURCE_DIR) + "/tests/fixtures/scene/assets";

// Reads a field through the dump, so a reference comes back as JSON with the target's path. The
// first component whose typeName matches is taken. When there is none the result is JSON null, and
// the test's comparison fails. n itself must not be null.
Json Field(const SceneNode* n, const char* type, const char* field) {
    for (const auto& c : n->components())
        if (c->typeName() == type) return DumpComponentFields(*c)[field];
    return nullptr;
}

TEST(SceneFileTest, TemplatesFromFilesAndInlineWithOverrides) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    LoadSceneFile(s, kFixtures + "/scenes/templates.json");

    SceneNode* left = s.FindPath("Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->tag(), "Arm");  // kept from the template
    EXPECT_EQ(left->localPosition(), (Vec3{-1, 0, 0}));
    // The entry of the same type overrides the template's component; others are added.
    EXPECT_EQ(left->GetComponents<Spinner>().size(), 1u);
    EXPECT_FLOAT_EQ(left->GetComponent<Spinner>()->degreesPerSecond, 99.0f);
    EXPECT_NE(left->GetComponent<HookRecorder>(), nullptr);
    EXPECT_NE(left->FindChild("Extra"), nullptr);
    // "./Hand" in the template resolves inside each copy of it.
    EXPECT_EQ(Field(left, "Spawner", "prefab"), (Json{{"ref", "Left/Hand"}}));
    // The same template text gives a different target in each copy; had the path been resolved
    // once for both, Right would point into Left.
    EXPECT_EQ(Field(s.FindPath("Right"), "Spawner", "prefab"), (Json{{"ref", "Right/Hand"}}));
    EXPECT_EQ(s.FindPath("Right")->tag(), "Other");
    EXPECT_EQ(Field(s.FindPath("Pointed"), "Spawner", "prefab"), (Json{{"ref", "User"}}));
    EXPECT_EQ(Field(s.FindPath("Nest/Inner"), "Spawner", "prefab"),
              (Json{{"ref", "Nest/Inner/Hand"}}));
    // Right still turns at 10 while Left has 99, so an override stays with the copy it was written
    // for.
    EXPECT_FLOAT_EQ(s.FindPath("Right")->GetComponent<Spinner>()->degreesPerSecond, 10.0f);
    // The template's child changed in place: one Hand, retagged, where the template put it.
    const SceneNode* right = s.FindPath("Right");
    // child(0) is read next, so the count is asserted first. Two children here would mean that the
    // entry was added beside the template's Hand instead of being merged into it.
    ASSERT_EQ(1, right->childCount());
    EXPECT_EQ("Palm", right->child(0)->tag());
    EXPECT_EQ((Vec3{0, 1, 0}), right->child(0)->localPosition());
    EXPECT_NE(nullptr, right->child(0)->GetComponent<HookRecorder>());

    // A template can also be built at run time.
    SceneNode& made = InstantiateTemplate(s, "arm");
    // The template is asked for as "arm", but the node is named Arm, and the relative reference
    // follows the node's path.
    EXPECT_EQ(made.Path(), "Arm");
    EXPECT_EQ(Field(&made, "Spawner", "prefab"), (Json{{"ref", "Arm/Hand"}}));
}

TEST(SceneFileTest, InstantiatePointsInnerReferencesAtTheCopy) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    LoadSceneFile(s, kFixtures + "/scenes/templates.json");
    // Starting first matters for the last check: Instantiate on a running scene loads the copy at
    // once, so its loadCount is already 1 without a frame.
    f.Start();
    SceneNode& copy = s.Instantiate(*s.FindPath("Left"), {7, 0, 0}, Quat::Identity());
    EXPECT_EQ(copy.position(), (Vec3{7, 0, 0}));
    // Left/Hand is inside the copied tree, so the copy's handle must move to the copy's own Hand.
    // Comparing pointers tells the two apart, although their names are the same.
    EXPECT_EQ(copy.GetComponent<Spawner>()->prefab.get(), copy.FindChild("Hand"));
    EXPECT_FLOAT_EQ(copy.GetComponent<Spinner>()->degreesPerSecond, 99.0f);
    // References that point outside the copied tree are kept.
    SceneNode& user = s.Instantiate(*s.FindPath("User"));
    EXPECT_EQ(user.GetComponent<Spawner>()->prefab.get(), s.FindPath("Right/Hand"));
    // Made at run time: loaded at once, with the copied fields already in place.
    EXPECT_EQ(copy.GetComponent<HookRecorder>()->loadCount, 1);
}

// One bad text and the error it must raise. name also becomes part of the test's name, so
// GoogleTest needs it to be unique and made of letters, digits or underscores.
struct BadScene {
    const char* name;
    const char* text;
    // Empty when the error concerns the document as a whole: a syntax error, or a top level that
    // is not an object.
    const char* path;     // expected JSON path
    const char* message;  // expected part of the message
};

class BadSceneTest : public ::testing::TestWithParam<BadScene> {};

TEST_P(BadSceneTest, StopsTheLoadWithOneClearError) {
    const BadScene& b = GetParam();
    test::SceneFixture f;
    try {
        f.LoadText(b.text, "bad.json");
        // FAIL records the failure and returns. It does not throw, so the handler below sees
        // nothing but a LoadError from the load.
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "bad.json");
        // The path must match in full, while the message is searched for a part, so the wording
        // around that part may change.
        EXPECT_EQ(e.jsonPath(), b.path) << e.what();
        EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
}

// The path leads to the value at fault, counting from 0: 1.5 for maxAlive of the first component
// is at /objects/0/components/0/maxAlive. An unknown key is reported at the key, a missing type at
// the component. A template that contains itself is reported where it is defined,
// /assets/templates/t, not at the object that uses it. Bounds differ by field: scale and position
// stop at 1e6, a plain float field such as degreesPerSecond at 1e9. 1e39 is still a double and
// fails that bound, whereas 1e999 is no finite double and gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadScene{"Syntax", R"({"objects": [ {"name": "a",, } ]})", "",
                 "JSON syntax error at line 1"},
        BadScene{"NotAnObject", "[1, 2]", "", "expected a scene"},
        BadScene{"TopLevelKey", R"({"object": []})", "/object", "unknown top-level key"},
        BadScene{"ObjectsNotArray", R"({"objects": {}})", "/objects",
                 "expected an array of objects"},
        BadScene{"ObjectKey", R"({"objects": [{"nam": "a"}]})", "/objects/0/nam",
                 "unknown key of an object"},
        BadScene{"UnknownComponent", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type", "unknown component type 'Nope'"},
        BadScene{"MissingType", R"({"objects": [{"components": [{"degreesPerSecond": 1}]}]})",
                 "/objects/0/components/0", "expected a component"},
        BadScene{"UnknownField",
                 R"({"objects": [{"components": [{"type": "Spinner", "rate": 1}]}]})",
                 "/objects/0/components/0/rate", "unknown field 'rate' of Spinner"},
        BadScene{"StateField",
                 R"({"objects": [{"components": [{"type": "HookRecorder", "loadCount": 1}]}]})",
                 "/objects/0/components/0/loadCount", "computed state"},
        BadScene{"WrongType",
                 R"({"objects": [{"components": [{"type": "Spinner", "degreesPerSecond": "x"}]}]})",
                 "/objects/0/components/0/degreesPerSecond", "expected a number, got a string"},
        BadScene{"WrongVector", R"({"objects": [{"position": [1, 2]}]})", "/objects/0/position",
                 "expected an array of 3 numbers"},
        BadScene{"IntNotWhole",
                 R"({"objects": [{"components": [{"type": "Spawner", "maxAlive": 1.5}]}]})",
                 "/objects/0/components/0/maxAlive", "whole number"},
        BadScene{"Layer", R"({"objects": [{"layer": 32}]})", "/objects/0/layer", "0..31"},
        BadScene{
            "Dangling",
            R"({"objects": [{"components": [{"type": "Spawner", "prefab": {"ref": "No/Where"}}]}]})",
            "/objects/0/components/0/prefab", "dangling reference: no object at 'No/Where'"},
        BadScene{
            "WrongComponentRef",
            R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "prefab": {"ref": "A", "component": "Spinner"}}]}]})",
            "/objects/0/components/0/prefab", "'A' has no Spinner"},
        BadScene{"RelativeOutsideTemplate",
                 R"({"objects": [{"components": [{"type": "Spawner", "prefab": "./x"}]}]})",
                 "/objects/0/components/0/prefab", "only allowed inside a template"},
        BadScene{"MissingTemplate", R"({"objects": [{"template": "ghost"}]})",
                 "/objects/0/template", "no template named 'ghost'"},
        BadScene{"MissingTemplateFile", R"({"objects": [{"template": "ghost.json"}]})",
                 "/objects/0/template", "cannot load template file"},
        BadScene{"AssetKind", R"({"assets": {"sounds": {}}})", "/assets/sounds",
                 "unknown asset kind"},
        BadScene{"CurveKey", R"({"assets": {"curves": {"c": [[0]]}}})", "/assets/curves/c/0",
                 "expected a key"},
        BadScene{"FixedStep", R"({"settings": {"fixedStep": 0}})", "/settings/fixedStep",
                 "between 0.001 and 0.1"},
        BadScene{
            "SelfTemplate",
            R"({"assets": {"templates": {"t": {"template": "t"}}}, "objects": [{"template": "t"}]})",
            "/assets/templates/t", "nest too deeply"},
        BadScene{
            "SelfTemplateChild",
            R"({"assets": {"templates": {"t": {"children": [{"template": "t"}]}}}, "objects": [{"template": "t"}]})",
            "/assets/templates/t", "nest too deeply"},
        // Fields that the component computes, and numbers outside the range a field allows.
        BadScene{
            "ComputedField",
            R"({"objects": [{"name": "Wing", "components": [{"type": "FluidEffector3", "cp": [0, 1, 0]}]}]})",
            "/objects/0/components/0/cp", "'cp' of FluidEffector3 is computed state"},
        BadScene{"ComputedCount",
                 R"({"objects": [{"components": [{"type": "FluidEffector3", "numSurf": 4}]}]})",
                 "/objects/0/components/0/numSurf", "computed state"},
        BadScene{"ServoChannel",
                 R"({"objects": [{"components": [{"type": "SimpleServo", "channel": 7}]}]})",
                 "/objects/0/components/0/channel", "channel 7 is outside 1..6"},
        BadScene{"Servo2Channel",
                 R"({"objects": [{"components": [{"type": "SimpleServo2", "channel": 0}]}]})",
                 "/objects/0/components/0/channel", "channel 0 is outside 1..6"},
        BadScene{"MixChannel",
                 R"({"objects": [{"components": [{"type": "SimpleServo2", "channel_Mix": 9}]}]})",
                 "/objects/0/components/0/channel_Mix", "channel_Mix 9 is outside 1..6"},
        BadScene{"GateChannel",
                 R"({"objects": [{"components": [{"type": "ChannelGate", "channel": 7}]}]})",
                 "/objects/0/components/0/channel", "channel 7 is outside 1..6"},
        BadScene{"CapsuleDirection3",
                 R"({"objects": [{"components": [{"type": "CapsuleCollider", "direction": 3}]}]})",
                 "/objects/0/components/0/direction", "direction 3 is outside 0..2"},
        BadScene{"CapsuleDirectionNegative",
                 R"({"objects": [{"components": [{"type": "CapsuleCollider", "direction": -1}]}]})",
                 "/objects/0/components/0/direction", "outside 0..2"},
        BadScene{
            "CapsuleDirection100",
            R"({"objects": [{"components": [{"type": "CapsuleCollider", "direction": 100}]}]})",
            "/objects/0/components/0/direction", "outside 0..2"},
        // Finite but extreme: refused before they become infinity in a transform or a dump.
        BadScene{"HugeScale", R"({"objects": [{"scale": [1e30, 1, 1]}]})", "/objects/0/scale/0",
                 "scale 1e+30 is outside -1000000..1000000"},
        BadScene{"HugePosition", R"({"objects": [{"position": [0, -3e38, 0]}]})",
                 "/objects/0/position/1", "outside -1000000..1000000"},
        BadScene{
            "HugeUiSize",
            R"({"objects": [{"components": [{"type": "RectTransform", "sizeDelta": [3e38, 10]}]}]})",
            "/objects/0/components/0/sizeDelta/0", "outside -1000000..1000000"},
        BadScene{
            "BeyondFloat",
            R"({"objects": [{"components": [{"type": "Spinner", "degreesPerSecond": 1e39}]}]})",
            "/objects/0/components/0/degreesPerSecond", "outside -1000000000..1000000000"},
        BadScene{
            "BeyondDouble",
            R"({"objects": [{"components": [{"type": "Spinner", "degreesPerSecond": 1e999}]}]})",
            "/objects/0/components/0/degreesPerSecond", "beyond the range of a double"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten of a template of ten of ... nine levels deep: 10^9 objects from a 2 KB file. The load
// stops at the object that passes the limit instead of running out of memory.
TEST(SceneFileTest, TemplatesThatFanOutStopAtTheObjectLimit) {
    // Each template from t0 to t7 holds ten children of the next one and t8 holds none, so the
    // nesting ends and is not refused for its depth. The count is what stops it: t0 to t5 alone
    // would make 1 + 10 + ... + 100000 = 111111 objects.
    Json templates = Json::object();
    for (int i = 0; i < 9; ++i) {
        Json t = {{"name", "L" + std::to_string(i)}};
        if (i < 8)
            for (int c = 0; c < 10; ++c)
                t["children"].push_back({{"template", "t" + std::to_string(i + 1)}});
        templates["t" + std::to_string(i)] = t;
    }
    Json doc = {{"assets", {{"templates", templates}}}, {"objects", {{{"template", "t0"}}}}};
    test::SceneFixture f;
    try {
        f.LoadText(doc.dump(), "fan.json");
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 100000 objects"), std::string::npos)
            << e.what();
        // rfind with position 0 tests for a prefix. The limit falls somewhere inside the nesting,
        // so the test asks for one of the templates and not for a certain one.
        EXPECT_EQ(e.jsonPath().rfind("/assets/templates/t", 0), 0u) << e.jsonPath();
    }
}

TEST(SceneFileTest, MessagesQuoteOnlyAnExcerptOfLongValues) {
    const std::string name(60000, 'X');  // under the string limit, far over a line
    // Three ways for input to get into a message: an unknown type name, a reference to no object,
    // and a value of the wrong shape. The third text is wrapped in std::string because the
    // elements of the braced list must share one type.
    for (const std::string& text :
         {R"({"objects": [{"components": [{"type": ")" + name + R"("}]}]})",
          R"({"objects": [{"components": [{"type": "Spawner", "prefab": ")" + name + R"("}]}]})",
          std::string(R"({"objects": [{"position": [[[[[[[[[[1]]]]]]]]]]}]})")}) {
        test::SceneFixture f;
        try {
            f.LoadText(text, "long.json");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // 1100 leaves room for an excerpt and the words around it. Quoting the name in full
            // would give at least 60000 characters.
            EXPECT_LT(std::string(e.what()).size(), 1100u) << e.what();
        }
    }
}

TEST(SceneFileTest, OnLoadErrorsNameTheFileThePathAndTheObject) {
    test::SceneFixture f;
    // The text is valid and loads; that the effector lacks a MeshRenderer comes out when the scene
    // starts. It is the second component, hence components/1 in the path.
    f.LoadText(R"({"objects": [{"name": "Glider", "children": [{"name": "Wing",
        "components": [{"type": "RigidBody"}, {"type": "FluidEffector3"}]}]}]})",
               "glider.json");
    try {
        f.Start();
        FAIL() << "started";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "glider.json");
        EXPECT_EQ(e.jsonPath(), "/objects/0/children/0/components/1");
        EXPECT_NE(
            std::string(e.what()).find("FluidEffector3 on 'Glider/Wing': needs a MeshRenderer"),
            std::string::npos)
            << e.what();
    }
}

TEST(SceneFileTest, ABadSceneNeverReplacesTheRunningOne) {
    test::SceneFixture f;
    f.engine.LoadScene(kFixtures + "/scenes/templates.json");
    // A handle and not a plain pointer: it reads as none once its node is destroyed, so it can
    // tell whether the old scene is still there.
    Handle<SceneNode> left = f.scene().FindPath("Left");
    EXPECT_THROW(f.engine.LoadScene(kFixtures + "/scenes/missing.json"), LoadError);
    EXPECT_TRUE(left);
    // Two frames give a count of two, so the old scene goes on running and its first frame came
    // after the failed load.
    f.Frames(2);
    EXPECT_EQ(left->GetComponent<HookRecorder>()->frameCount, 2);
}

}  // namespace
}  // namespace aloft
