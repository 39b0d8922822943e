/*
 * Checks that a component's reflected description is enough to load it from scene JSON, dump it
 * back, call its operations and refuse numbers out of bounds. Two components carry the tests: one
 * has many shapes of field, the other has numbers with and without ranges. They list their members
 * in a static Reflect and are registered by macro, so that scene text can name them by type. The
 * tests find a component through its node's path, then compare its members, its dump or the
 * LoadError thrown.
 */
#include "platform/scene/Reflection.h"

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneFile.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Every kind of field the game's components use, on one component.
class Everything : public Component {
public:
    // The order of the enumerators matters: scene text may give a number in place of a name, and
    // the 2 on node B must read as ms.
    enum class Units { knots, kmh, ms };
    // A plain record, not a Component. Its own Reflect lets it stand as a single field and as a
    // vector's element. An entry that leaves a key out keeps the default here.
    struct Gain {
        float p = 1.0f;
        bool reverse = false;
        std::vector<float> keys;
        static void Reflect(Reflection<Gain>& r) {
            r.Field("p", &Gain::p).Field("reverse", &Gain::reverse).Field("keys", &Gain::keys);
        }
    };

    bool flag = true;
    int count = 3;
    float speed = 1.5f;
    double precise = 0.25;
    std::string label = "x";
    Vec2 v2{1, 2};
    Vec3 v3{1, 2, 3};
    Quat turn;
    Color color = Color::White();
    Curve curve;
    ColorRamp ramp;
    Units units = Units::knots;
    std::array<float, 3> perAxis{};
    std::array<std::array<float, 2>, 3> pairs{};
    std::vector<int> channels;
    std::vector<std::string> names;
    Handle<SceneNode> target;
    Handle<Everything> peer;
    std::vector<Handle<SceneNode>> nodes;
    Gain gain;
    std::vector<Gain> gains;

    // Counts writes that came through SetValue, which tells a setter call from a direct store. It
    // is reflected as State, so a dump shows it, while a scene file that tries to set it is
    // refused.
    int setterCalls = 0;
    float value() const { return value_; }
    void SetValue(float v) {
        value_ = v;
        ++setterCalls;
    }
    int resets = 0;
    int lastScale = 0;
    void Reset() { ++resets; }
    void SetScale(int s) { lastScale = s; }

    // The strings are the JSON keys, and the order of the calls is the order of a dump. resets and
    // lastScale are left out, so they change through the two operations and not through a load.
    static void Reflect(Reflection<Everything>& r) {
        r.Field("flag", &Everything::flag)
            .Field("count", &Everything::count)
            .Field("speed", &Everything::speed)
            .Field("precise", &Everything::precise)
            .Field("label", &Everything::label)
            .Field("v2", &Everything::v2)
            .Field("v3", &Everything::v3)
            .Field("turn", &Everything::turn)
            .Field("color", &Everything::color)
            .Field("curve", &Everything::curve)
            .Field("ramp", &Everything::ramp)
            .Field("units", &Everything::units)
            .Field("perAxis", &Everything::perAxis)
            .Field("pairs", &Everything::pairs)
            .Field("channels", &Everything::channels)
            .Field("names", &Everything::names)
            .Field("target", &Everything::target)
            .Field("peer", &Everything::peer)
            .Field("nodes", &Everything::nodes)
            .Field("gain", &Everything::gain)
            .Field("gains", &Everything::gains)
            .Property("value", &Everything::value, &Everything::SetValue)
            .State("setterCalls", &Everything::setterCalls)
            .Operation("Reset", &Everything::Reset)
            .Operation("SetScale", &Everything::SetScale);
    }

private:
    float value_ = 0.0f;
};

}  // namespace
}  // namespace aloft

// Used at global scope, hence the closed namespaces and the full names. The pairs work both ways:
// "kmh" in a scene loads as Units::kmh, and a dump writes "kmh" again instead of a number.
ALOFT_ENUM_NAMES(aloft::Everything::Units, {"knots", aloft::Everything::Units::knots},
                 {"kmh", aloft::Everything::Units::kmh}, {"ms", aloft::Everything::Units::ms});

namespace aloft {
ALOFT_COMPONENT(Everything)

namespace {
// Numbers with and without ranges of their own, alone and inside vectors, arrays and records.
class Bounded : public Component {
public:
    struct Leg {
        float length = 1.0f;
        int turns = 0;
        static void Reflect(Reflection<Leg>& r) {
            r.Field("length", &Leg::length).Field("turns", &Leg::turns);
        }
    };
    float plain = 0.0f;
    double precise = 0.0;
    int count = 0;
    float gain = 0.0f;
    uint32_t mask = 0;
    Vec3 offset;
    std::vector<Vec3> points;
    std::vector<Leg> legs;
    Leg spare;
    // Not reflected. The two keep the argument of the last SetSpeed or SetLevel, which shows a
    // test whether the method was called at all.
    float lastSpeed = 0.0f;
    int lastLevel = 0;
    void SetSpeed(float v) { lastSpeed = v; }
    void SetLevel(int v) { lastLevel = v; }
    // Range applies to the entry declared just before it, so moving a line moves the bound: 0..10
    // belongs to gain, 0..50 to the argument of SetSpeed. On points it reaches down to the single
    // numbers, so the 6 in [1, 6, 1] is refused.
    static void Reflect(Reflection<Bounded>& r) {
        r.Field("plain", &Bounded::plain)
            .Field("precise", &Bounded::precise)
            .Field("count", &Bounded::count)
            .Field("gain", &Bounded::gain)
            .Range(0, 10)
            .Field("mask", &Bounded::mask)
            .Range(0, 4294967295.0)
            .Field("offset", &Bounded::offset)
            .Field("points", &Bounded::points)
            .Range(-5, 5)
            .Field("legs", &Bounded::legs)
            .Field("spare", &Bounded::spare)
            .Range(0, 1e12)  // a record's own fields keep their own bounds
            .Operation("SetSpeed", &Bounded::SetSpeed)
            .Range(0, 50)
            .Operation("SetLevel", &Bounded::SetLevel);
    }
};
}  // namespace
ALOFT_COMPONENT(Bounded)

namespace {

// A refers to B and B/C, which come later in the text, so references must be resolved after the
// objects exist. Some values appear in two forms: units by name and by number, turn as three
// angles and as four quaternion numbers, a reference as a bare path and as an object with "ref".
const char* kScene = R"({
  "assets": { "curves": { "lift": [[0, 0], [1, 2, 0.5, 0.5]] } },
  "objects": [
    { "name": "A", "components": [ {
        "type": "Everything", "flag": false, "count": -7, "speed": 2.5, "precise": 0.125, "label": "hello",
        "v2": [3, 4], "v3": [5, 6, 7], "turn": [0, 90, 0], "color": "#ff8000", "curve": "lift",
        "ramp": { "colors": [[0, 1, 0, 0], [1, 0, 0, 1]], "alphas": [[0, 1]] },
        "units": "kmh", "perAxis": [1, 2, 3], "pairs": [[1, 2], [3, 4], [5, 6]], "channels": [1, 2, 3],
        "names": ["a", "b"], "target": { "ref": "B/C" }, "peer": { "ref": "B", "component": "Everything" },
        "nodes": ["A", "B/C"], "gain": { "p": 0.5, "reverse": true, "keys": [1] },
        "gains": [ { "p": 2 }, { "keys": [3, 4] } ], "value": 0.75 } ] },
    { "name": "B", "components": [ { "type": "Everything", "units": 2, "turn": [0, 0, 0, 1] } ],
      "children": [ { "name": "C" } ] }
  ]
})";

TEST(ReflectionTest, SceneFileSetsEveryKindOfField) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kScene);
    auto* e = s.FindPath("A")->GetComponent<Everything>();
    auto* b = s.FindPath("B")->GetComponent<Everything>();
    ASSERT_TRUE(e && b);
    EXPECT_FALSE(e->flag);
    EXPECT_EQ(e->count, -7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->v3, (Vec3{5, 6, 7}));
    // The three numbers of turn are degrees: 90 about y takes forward, +z, to +x. The tolerance
    // absorbs the rounding of the rotation.
    EXPECT_NEAR((e->turn * Vec3::Forward()).x, 1.0f, 1e-6f);
    // Hex 80 is 128, so green is 128/255, about 0.502.
    EXPECT_FLOAT_EQ(e->color.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(e->curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(e->units, Everything::Units::kmh);
    EXPECT_EQ(b->units, Everything::Units::ms);  // by number
    EXPECT_FLOAT_EQ(e->pairs[2][1], 6.0f);
    EXPECT_EQ(e->target.get(), s.FindPath("B/C"));
    EXPECT_EQ(e->peer.get(), b);
    ASSERT_EQ(e->nodes.size(), 2u);
    EXPECT_EQ(e->nodes[1].get(), s.FindPath("B/C"));
    EXPECT_TRUE(e->gain.reverse);
    ASSERT_EQ(e->gains.size(), 2u);
    EXPECT_FLOAT_EQ(e->gains[0].p, 2.0f);
    EXPECT_FLOAT_EQ(e->gains[1].p, 1.0f);  // unset fields keep their defaults
    EXPECT_FLOAT_EQ(e->value(), 0.75f);
    EXPECT_EQ(e->setterCalls, 1);  // a property is written through its setter
}

TEST(ReflectionTest, DumpShowsEveryFieldAndReadsBackTheSame) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kScene);
    Json fields = DumpComponentFields(*s.FindPath("A")->GetComponent<Everything>());
    EXPECT_EQ(fields["units"], "kmh");
    EXPECT_EQ(fields["target"], (Json{{"ref", "B/C"}}));
    EXPECT_EQ(fields["peer"], (Json{{"ref", "B"}, {"component", "Everything"}}));
    // The dump writes the curve's keys, not the asset name "lift", so the copy below loads without
    // an assets section.
    EXPECT_EQ(fields["curve"][1], (Json{1.0, 2.0, 0.5, 0.5}));
    EXPECT_EQ(fields["setterCalls"], 1);
    // Declaration order, for readers of a dump.
    EXPECT_EQ(fields.begin().key(), "flag");

    // The dump of public fields is itself valid scene input.
    Json copy = fields;
    copy.erase("setterCalls");
    copy.erase("peer");  // B in the copy has no Everything
    copy["type"] = "Everything";
    // The dumped references hold paths, so the new scene needs nodes at the same places. Without C
    // under B, target and nodes would dangle and the load would fail.
    Json doc = {{"objects",
                 {{{"name", "A"}, {"components", {copy}}},
                  {{"name", "B"}, {"children", {{{"name", "C"}}}}}}}};
    test::SceneFixture g;
    Scene& s2 = g.NewScene();
    LoadSceneJson(s2, doc, "copy.json");
    Json again = DumpComponentFields(*s2.FindPath("A")->GetComponent<Everything>());
    again.erase("setterCalls");
    again.erase("peer");
    Json expected = fields;
    expected.erase("setterCalls");
    expected.erase("peer");
    EXPECT_EQ(again, expected);
}

TEST(ReflectionTest, OperationsTakeNoneOrOneArgument) {
    test::SceneFixture f;
    Scene& s = f.LoadText(kScene);
    auto* e = s.FindPath("A")->GetComponent<Everything>();
    const TypeInfo* info = e->typeInfo();
    ASSERT_NE(info, nullptr);
    LoadContext ctx("ui", &s, &s.assets());
    // An operation is found by name and called on the pointer that toOwner makes from the
    // component. Reset takes no argument and is passed null; SetScale gets its 4 as JSON.
    info->FindOperation("Reset")->call(info->toOwner(e), nullptr, ctx);
    info->FindOperation("SetScale")->call(info->toOwner(e), 4, ctx);
    EXPECT_EQ(e->resets, 1);
    EXPECT_EQ(e->lastScale, 4);
    EXPECT_EQ(info->FindOperation("SetScale")->argTypeName, "int");
    EXPECT_THROW(info->FindOperation("SetScale")->call(info->toOwner(e), "four", ctx), LoadError);
}

// Every number a file gives has a bound: the field's own range, or the default one
// (1e9, whole numbers 1e6) wherever no range is given, also inside vectors and records.
TEST(ReflectionTest, NumbersOutsideTheirRangeOrTheDefaultBoundAreRefused) {
    // Array elements count from 0 in the path, so in [[0, 0, 0], [1, 6, 1]] the 6 is at
    // points/1/1, while the message still names the field: "points 6". Values just past a limit,
    // such as -1000001, catch a bound that is off by one.
    const struct {
        const char* fields;
        const char* path;  // under the component
        const char* message;
    } cases[] = {
        {R"("plain": 3e38)", "plain", "3e+38 is outside -1000000000..1000000000"},
        {R"("plain": -1.5e9)", "plain", "outside -1000000000..1000000000"},
        {R"("precise": 1e300)", "precise", "outside -1000000000..1000000000"},
        {R"("count": 2147483647)", "count", "outside -1000000..1000000"},
        {R"("count": -1000001)", "count", "outside -1000000..1000000"},
        {R"("gain": 11)", "gain", "gain 11 is outside 0..10"},
        {R"("gain": -0.5)", "gain", "gain -0.5 is outside 0..10"},
        {R"("mask": 4294967296)", "mask", "mask 4294967296 is outside 0..4294967295"},
        {R"("offset": [0, 2e9, 0])", "offset/1", "outside -1000000000..1000000000"},
        {R"("points": [[0, 0, 0], [1, 6, 1]])", "points/1/1", "points 6 is outside -5..5"},
        {R"("legs": [{"length": 2}, {"length": 3e38}])", "legs/1/length",
         "outside -1000000000..1000000000"},
        {R"("legs": [{"turns": 5000000}])", "legs/0/turns", "outside -1000000..1000000"},
        {R"("spare": {"length": 5e9})", "spare/length", "outside -1000000000..1000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        test::SceneFixture f;
        try {
            // The case is spliced in after the type, so with "gain": 11 the component reads
            // {"type": "Bounded", "gain": 11}. It is the first component of the first object,
            // which fixes the start of the expected path.
            f.LoadText(std::string(R"({"objects": [{"components": [{"type": "Bounded", )") +
                           c.fields + "}]}]}",
                       "bounds.json");
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would return from the test.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), "bounds.json");
            EXPECT_EQ(e.jsonPath(), std::string("/objects/0/components/0/") + c.path);
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ReflectionTest, NumbersAtTheEdgeOfTheirBoundLoad) {
    test::SceneFixture f;
    // Limits are inclusive, so numbers that sit exactly on them must load. 1e9 is exact in a
    // float, which lets plain be compared with EXPECT_EQ.
    Scene& s = f.LoadText(R"({"objects": [{"name": "B", "components": [{"type": "Bounded",
        "plain": -1e9, "precise": 1e9, "count": 1000000, "gain": 10, "mask": 4294967295,
        "offset": [1e9, 0, -1e9], "points": [[-5, 5, 0]], "legs": [{"length": 1e9, "turns": -1000000}]
        }]}]})");
    auto* b = s.FindPath("B")->GetComponent<Bounded>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->plain, -1e9f);
    EXPECT_EQ(b->count, 1000000);
    EXPECT_EQ(b->mask, 4294967295u);  // a range of its own wider than the default bound
    EXPECT_EQ(b->points[0].y, 5.0f);
    EXPECT_EQ(b->legs[0].turns, -1000000);
}

// An operation's argument: its own range, or the default bound; `check` refuses the same
// values as `call` without calling anything.
TEST(ReflectionTest, OperationArgumentsHaveARangeToo) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"objects": [{"name": "B", "components": [{"type": "Bounded"}]}]})");
    auto* b = s.FindPath("B")->GetComponent<Bounded>();
    const TypeInfo* info = b->typeInfo();
    const OperationInfo* speed = info->FindOperation("SetSpeed");
    const OperationInfo* level = info->FindOperation("SetLevel");
    EXPECT_TRUE(speed->hasRange);
    EXPECT_EQ(speed->rangeMax, 50.0);
    // Accepted and refused values sit side by side at a limit: 50 passes and 51 fails, 1000000
    // passes and 1000001 fails. 2.5 is well inside the bound and fails for not being whole.
    const struct {
        const OperationInfo* op;
        Json arg;
        const char* message;  // "" when accepted
    } cases[] = {
        {speed, 50, ""},
        {speed, 51, "the argument of SetSpeed 51 is outside 0..50"},
        {speed, -1, "outside 0..50"},
        {level, 1000000, ""},
        {level, 1000001, "outside -1000000..1000000"},
        {level, 2.5, "whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op->name + " " + c.arg.dump());
        for (bool onlyCheck : {true, false}) {
            LoadContext ctx("t.json", &s, &s.assets());
            // The caller sets the path. The argument is a single number, so a refusal must report
            // this path with nothing added.
            ctx.path = "/events/3/arg";
            // -7 is not among the arguments, so a different value afterwards means that the method
            // ran.
            b->lastSpeed = -7.0f;
            b->lastLevel = -7;
            try {
                if (onlyCheck) {
                    ctx.checkOnly = true;
                    c.op->check(c.arg, ctx);
                } else {
                    c.op->call(info->toOwner(b), c.arg, ctx);
                }
                EXPECT_STREQ(c.message, "");
            } catch (const LoadError& e) {
                // Needed because find("") succeeds at 0: without this line, the refusal of a value
                // that should pass would go unnoticed by the next one.
                EXPECT_NE(std::string(c.message), "") << e.what();
                EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
                EXPECT_EQ(e.jsonPath(), "/events/3/arg");
                EXPECT_EQ(b->lastSpeed, -7.0f);  // refused: never called
                EXPECT_EQ(b->lastLevel, -7);
            }
            // Covers the accepted values as well: checking 50 must leave lastSpeed at -7.
            if (onlyCheck) EXPECT_EQ(b->lastSpeed, -7.0f);
        }
    }
}

}  // namespace
}  // namespace aloft
