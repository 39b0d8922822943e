/*
 * Runs a real Engine through whole frames and checks the order of service calls and component
 * hooks, how frame time becomes fixed steps, and when objects are loaded, started, destroyed and
 * reloaded. Probe components and a probe service add a line per call to one shared trace. A case
 * drops what its setup wrote with TakeTrace, runs a frame and compares the new trace whole, so a
 * missing, extra or swapped call fails. The trace outlives a case, so the EngineTest fixture
 * empties it first.
 */
#include "platform/loop/Engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/debug/HookRecorder.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using Trace = std::vector<std::string>;

// Finds the scene bad only once it is loading, as a tile whose heightmap will not load does.
class FailingLoad : public Component {
public:
    // Read from the scene text, so the scene decides whether this load fails.
    bool fail = false;
    void onLoad() override {
        if (fail) throw LoadError(scene().file(), "", "refused at load");
    }
    static void Reflect(Reflection<FailingLoad>& r) { ALOFT_FIELD(r, fail); }
};

// A local static is built on first use, and returning a reference lets probes and services write
// to the same list.
Trace& SharedTrace() {
    static Trace trace;
    return trace;
}

Trace TakeTrace() {
    Trace t = std::move(SharedTrace());
    // A moved-from vector is valid but its contents are unspecified; the clear is what makes the
    // trace empty.
    SharedTrace().clear();
    return t;
}

// Writes every hook it gets to the shared trace as "hook NodeName", so a test reads the
// loop's order directly; the actions let a test act from inside a hook.
class LoopProbe : public Component {
public:
    std::string label;
    // The label as onLoad found it, which shows whether the fields were filled in before the hook
    // ran.
    std::string labelAtLoad;
    // The deltaTime seen in each call of the hook, one entry per call.
    std::vector<float> stepDeltas, frameDeltas;
    std::function<void(LoopProbe&)> onStepAction, onFrameAction;

    void onLoad() override {
        labelAtLoad = label;
        Note("load");
    }
    void onStart() override { Note("start"); }
    void onPhysicsStep() override {
        stepDeltas.push_back(scene().time().deltaTime);
        Note("step");
        // Runs after the note, so whatever the action causes stands behind this hook in the trace.
        if (onStepAction) onStepAction(*this);
    }
    void onFrame() override {
        frameDeltas.push_back(scene().time().deltaTime);
        Note("frame");
        if (onFrameAction) onFrameAction(*this);
    }
    void onLateFrame() override { Note("late"); }
    void onDestroy() override { Note("destroy"); }

    static void Reflect(Reflection<LoopProbe>& r) { ALOFT_FIELD(r, label); }

private:
    void Note(const char* hook) {
        SharedTrace().push_back(std::string(hook) + " " + node().name());
    }
};

// Registration lets scene text name the type, as the template case does.
ALOFT_COMPONENT(LoopProbe)

class LoopTestSystem : public SceneService {
public:
    // A handle does not keep its node alive: it turns to none once the node is destroyed. Reading
    // it in OnFrameEnd shows whether destruction waits until the services have finished.
    Handle<SceneNode> watched;
    bool watchedAliveAtFrameEnd = false;
    float stepSeconds = 0.0f;

    void OnSceneLoaded(Scene&) override { SharedTrace().push_back("system loaded"); }
    void OnUiEvents(Scene&) override { SharedTrace().push_back("system ui"); }
    void OnFixedStep(Scene&, float fixedDeltaTime) override {
        stepSeconds = fixedDeltaTime;
        SharedTrace().push_back("system step");
    }
    void OnFrameEnd(Scene&) override {
        watchedAliveAtFrameEnd = static_cast<bool>(watched);
        SharedTrace().push_back("system end");
    }
};

// Registered, with onPhysicsStep from its base and onLateFrame of its own.
class TracedBase : public Component {
public:
    // Both tracing hooks write in the probe's "hook NodeName" form, so one expected trace can
    // cover different classes.
    void onPhysicsStep() override { SharedTrace().push_back("step " + node().name()); }
};
class TracedLate : public TracedBase {
public:
    void onLateFrame() override { SharedTrace().push_back("late " + node().name()); }
    static void Reflect(Reflection<TracedLate>&) {}
};
ALOFT_COMPONENT(TracedLate)

// Made in code, not registered, from a registered class that has no hooks.
class SteppedRect : public RectTransform {
public:
    // The loop must notice this override on the class itself: going by the registered base, which
    // has no hooks, it would pass the step by.
    void onPhysicsStep() override { SharedTrace().push_back("step " + node().name()); }
};

LoopProbe& Probe(Scene& s, const std::string& name, SceneNode* parent = nullptr) {
    return s.CreateNode(name, parent).AddComponent<LoopProbe>();
}

class EngineTest : public ::testing::Test {
protected:
    // Drops what earlier cases in the same process left behind, such as the destroy lines of their
    // scenes.
    void SetUp() override { TakeTrace(); }
    test::SceneFixture f;
};

TEST_F(EngineTest, StartLoadsEverythingInSceneOrderBeforeAnyStart) {
    Scene& s = f.NewScene();
    s.AddService<LoopTestSystem>();
    // Made out of tree order, so only a depth-first walk gives the expected order.
    SceneNode& a = s.CreateNode("A");
    a.AddComponent<LoopProbe>();
    a.AddComponent<LoopProbe>();
    Probe(s, "B");
    SceneNode& a1 = Probe(s, "A1", &a).node();
    Probe(s, "A1a", &a1);
    Probe(s, "A2", &a);
    // HiddenChild is active itself but sits under an inactive node, so neither of the two may load
    // or start.
    SceneNode& hidden = Probe(s, "Hidden").node();
    Probe(s, "HiddenChild", &hidden);
    hidden.SetActive(false);
    EXPECT_TRUE(TakeTrace().empty()) << "nothing runs while the scene is being built";

    // Loading finishes for the whole tree before the first start, so onStart can count on other
    // objects being loaded. A carries two probes and appears twice in each pass.
    f.Start();
    EXPECT_EQ(TakeTrace(), (Trace{"system loaded", "load A", "load A", "load A1", "load A1a",
                                  "load A2", "load B", "start A", "start A", "start A1",
                                  "start A1a", "start A2", "start B"}));
}

TEST_F(EngineTest, AFrameRunsInputUiStepsFrameHooksThenFrameEnd) {
    Scene& s = f.NewScene();
    auto& system = s.AddService<LoopTestSystem>();
    LoopProbe& p = Probe(s, "P");
    Probe(s, "Q");
    f.engine.afterInput = [](Engine&) { SharedTrace().push_back("input"); };
    f.Start();
    // Drops the load and start lines, so that the next trace holds one frame and nothing else.
    TakeTrace();

    // 0.04 s holds two steps of 0.02 s. In each, the components step first and the service after
    // them, so a service's step works on what the components have just done.
    f.engine.Frame(0.04f);
    EXPECT_EQ(TakeTrace(),
              (Trace{"input", "system ui", "step P", "step Q", "system step", "step P", "step Q",
                     "system step", "frame P", "frame Q", "late P", "late Q", "system end"}));
    // Inside a step the step is the delta; the frame's own delta is back for onFrame.
    EXPECT_EQ(p.stepDeltas, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_EQ(p.frameDeltas, (std::vector<float>{0.04f}));
    EXPECT_EQ(system.stepSeconds, 0.02f);
}

// The loop passes by a class without a hook, never by one that has it from anywhere.
TEST_F(EngineTest, HooksReachEveryClassThatHasThemWhereverItGotThem) {
    Scene& s = f.NewScene();
    auto& traced = s.CreateNode("A").AddComponent<TracedLate>();
    s.CreateNode("B").AddComponent<SteppedRect>();
    auto& plain = s.CreateNode("C").AddComponent<RectTransform>();
    // The mask joins the step hook from the base with the late hook of the class itself; the bare
    // RectTransform has no bits set and is never visited.
    EXPECT_EQ(traced.hooks(), Component::kPhysicsStepHook | Component::kLateFrameHook);
    EXPECT_EQ(plain.hooks(), 0);
    f.Start();
    TakeTrace();
    f.engine.Frame(0.02f);
    EXPECT_EQ(TakeTrace(), (Trace{"step A", "step B", "late A"}));
}

// The order docs/architecture.md gives: physics, audio, debug lines, UI events.
TEST_F(EngineTest, EveryNewSceneGetsTheServicesInTheDocumentedOrder) {
    // Names the services by their dynamic type. A service that is none of the four becomes "other"
    // and fails the comparison instead of slipping through.
    auto names = [](const Scene& s) {
        std::vector<std::string> out;
        for (const auto& service : s.services()) {
            const SceneService* p = service.get();
            out.push_back(dynamic_cast<const PhysicsWorld*>(p)    ? "physics"
                          : dynamic_cast<const AudioSystem*>(p)   ? "audio"
                          : dynamic_cast<const DebugDraw*>(p)     ? "debug"
                          : dynamic_cast<const UiEventSystem*>(p) ? "ui"
                                                                  : "other");
        }
        return out;
    };
    const std::vector<std::string> documented{"physics", "audio", "debug", "ui"};
    EXPECT_EQ(names(f.NewScene()), documented);
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const std::string path =
        ::testing::TempDir() + "aloft_engine_services_" + std::to_string(getpid()) + ".json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // LoadScene reads it.
    std::ofstream(path, std::ios::binary) << R"({"objects": []})";
    f.engine.LoadScene(path);
    std::filesystem::remove(path);
    EXPECT_EQ(names(f.scene()), documented);
}

struct StepCase {
    const char* name;
    float frameSeconds;
    int frames;
    float timeScale;
    // Its length sets how many frames are compared one by one; the rest count through totalSteps.
    std::vector<int> firstFrameSteps;  // steps in each of the first frames
    int totalSteps;
    float frameDelta;  // Time.deltaTime seen by onFrame
    double scaledTime;
};

class EngineFixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(EngineFixedStepTest, StepsFollowTheScaledClock) {
    const StepCase& c = GetParam();
    test::SceneFixture f;
    Scene& s = f.NewScene();
    LoopProbe& probe = Probe(s, "P");
    auto& recorder = probe.node().AddComponent<HookRecorder>();
    f.Start();
    f.engine.time().timeScale = c.timeScale;

    std::vector<int> steps;
    for (int i = 0; i < c.frames; ++i) {
        // The counter runs on over the whole session, so the difference across Frame is the number
        // of steps in that frame.
        long long before = f.engine.time().fixedStepCount;
        f.engine.Frame(c.frameSeconds);
        steps.push_back(static_cast<int>(f.engine.time().fixedStepCount - before));
    }
    // Trims to the frames that are compared. A list longer than the frames run would be padded
    // with zeros here, so firstFrameSteps must not exceed frames.
    steps.resize(c.firstFrameSteps.size());
    EXPECT_EQ(steps, c.firstFrameSteps);
    EXPECT_EQ(recorder.physicsStepCount, c.totalSteps);
    EXPECT_EQ(recorder.frameCount, c.frames) << "onFrame runs whatever the time scale";
    for (float d : probe.frameDeltas) ASSERT_FLOAT_EQ(d, c.frameDelta);
    // The time scale changes how many steps run, never how long one is, so the comparison is
    // exact.
    for (float d : probe.stepDeltas) ASSERT_EQ(d, 0.02f);
    EXPECT_NEAR(f.engine.time().time, c.scaledTime, 1e-5);
    // The stall limit does not touch this clock: after the single 1 s frame it reads 1.0 while the
    // scaled one reads 0.25.
    EXPECT_NEAR(f.engine.time().unscaledTime, c.frameSeconds * c.frames, 1e-5);
}

// Time left over from a frame is carried on. At 60 fps the first 0.0167 s is short of a step; the
// second makes 0.0333 s, which gives one step and leaves 0.0133 s. At scale 2 a frame brings
// 0.0333 s: one step, then two from 0.0467 s, then two from 0.04 s. The stall counts as 0.25 s,
// which holds 12 whole steps.
INSTANTIATE_TEST_SUITE_P(
    EngineClock, EngineFixedStepTest,
    ::testing::Values(StepCase{"At60fps", 1.0f / 60, 60, 1, {0, 1, 1, 1, 1, 1}, 50, 1.0f / 60, 1.0},
                      StepCase{"At25fps", 1.0f / 25, 25, 1, {2, 2, 2, 2}, 50, 0.04f, 1.0},
                      StepCase{"At100fps", 1.0f / 100, 100, 1, {0, 1, 0, 1}, 50, 0.01f, 1.0},
                      StepCase{"StallAddsAtMostAQuarterSecond", 1.0f, 1, 1, {12}, 12, 0.25f, 0.25},
                      StepCase{
                          "TimeScale2", 1.0f / 60, 60, 2, {1, 2, 2, 1, 2, 2}, 100, 2.0f / 60, 2.0},
                      StepCase{"TimeScale0", 1.0f / 60, 60, 0, {0, 0, 0}, 0, 0.0f, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ObjectsMadeAtRunTimeLoadAtOnceAndStartBeforeTheirFirstHook) {
    Scene& s = f.NewScene();
    LoopProbe& maker = Probe(s, "Maker");
    SceneNode& holder = s.CreateNode("Holder");
    // Inactive, so Proto below it is never loaded and serves purely as something to copy.
    holder.SetActive(false);
    LoopProbe& proto = Probe(s, "Proto", &holder);
    proto.label = "copied";
    f.Start();

    // Made in the first of two steps: loaded at once, started before the second step.
    maker.onStepAction = [](LoopProbe& m) {
        m.scene().CreateNode("Made").AddComponent<LoopProbe>();
        // Cleared so that the second step of the frame does not make another node.
        m.onStepAction = nullptr;
    };
    TakeTrace();
    f.engine.Frame(0.04f);
    EXPECT_EQ(TakeTrace(),
              (Trace{"step Maker", "load Made", "start Made", "step Maker", "step Made",
                     "frame Maker", "frame Made", "late Maker", "late Made"}));

    // A copy made in onFrame: loaded with the copied fields, no hooks until the next frame
    // starts it.
    LoopProbe* copy = nullptr;
    maker.onFrameAction = [&](LoopProbe& m) {
        // The copy is made outside the inactive holder, so it is active and loads inside this
        // call, while the prototype stays unloaded.
        copy = m.scene().Instantiate(proto.node()).GetComponent<LoopProbe>();
        m.onFrameAction = nullptr;
    };
    f.engine.Frame(0.02f);
    // Fatal on failure, since the next line reads through the pointer.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->labelAtLoad, "copied");
    EXPECT_EQ(TakeTrace(), (Trace{"step Maker", "step Made", "frame Maker", "load Proto",
                                  "frame Made", "late Maker", "late Made"}));
    // The start comes ahead of the frame's steps, so the copy's first hook of either kind finds it
    // started.
    f.engine.Frame(0.02f);
    EXPECT_EQ(TakeTrace(),
              (Trace{"start Proto", "step Maker", "step Made", "step Proto", "frame Maker",
                     "frame Made", "frame Proto", "late Maker", "late Made", "late Proto"}));
}

TEST_F(EngineTest, ATemplateMadeAtRunTimeLoadsOnlyOnceFullyBuilt) {
    // The placing entry turns the hidden template on and overrides its component's field:
    // onLoad must see the override, not the half-built object.
    Scene& s = f.LoadText(R"({"assets": {"templates": {
        "hidden": {"name": "T", "active": false, "components": [{"type": "LoopProbe", "label": "template"}]},
        "shown": {"template": "hidden", "active": true, "components": [{"type": "LoopProbe", "label": "override"}]}
    }}})");
    // The scene is already running, so the object made below loads during the call and not in the
    // opening load pass.
    f.Start();
    SceneNode& made = InstantiateTemplate(s, "shown");
    auto* probe = made.GetComponent<LoopProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->labelAtLoad, "override");
    // The name comes from the hidden template and the label from the placing entry. A single load
    // line shows that the entry changed the template's component and did not add a second one; the
    // start waits for a frame.
    EXPECT_EQ(TakeTrace(), (Trace{"load T"}));
}

TEST_F(EngineTest, DestroyWaitsForTheFrameEndAndTakesTheChildren) {
    Scene& s = f.NewScene();
    auto& system = s.AddService<LoopTestSystem>();
    SceneNode& parent = Probe(s, "P").node();
    Probe(s, "C", &parent);
    LoopProbe& killer = Probe(s, "K");
    // Handles rather than references, because both nodes are gone by the time they are checked.
    Handle<SceneNode> p = &parent, c = parent.child(0);
    system.watched = p;
    bool aliveInFrame = false;
    killer.onFrameAction = [&](LoopProbe& k) {
        // This only marks P and its child. Both have had their onFrame by now, being ahead of K in
        // the scene, but must get no onLateFrame.
        k.scene().Destroy(*p);
        aliveInFrame = p && c;
        // Cleared because a second run would destroy through a handle that is none by then.
        k.onFrameAction = nullptr;
    };
    f.Start();
    TakeTrace();

    f.engine.Frame(0.02f);
    EXPECT_TRUE(aliveInFrame);
    EXPECT_TRUE(system.watchedAliveAtFrameEnd);
    // Marked objects get no further hooks; onDestroy runs after the systems' frame end.
    EXPECT_EQ(TakeTrace(),
              (Trace{"system ui", "step P", "step C", "step K", "system step", "frame P", "frame C",
                     "frame K", "late K", "system end", "destroy C", "destroy P"}));
    // The child goes with its parent, and its onDestroy runs first, so the parent's hook comes
    // after its children's. K alone remains.
    EXPECT_TRUE(p.IsNone());
    EXPECT_TRUE(c.IsNone());
    EXPECT_EQ(s.nodeCount(), 1);
    f.engine.Frame(0.02f);
    EXPECT_EQ(TakeTrace(),
              (Trace{"system ui", "step K", "system step", "frame K", "late K", "system end"}));
}

// An inactive object puts off loading as well as starting; a disabled component on an active
// object puts off only the start.
TEST_F(EngineTest, InactiveObjectsAndDisabledComponentsGetNoHooks) {
    Scene& s = f.NewScene();
    SceneNode& hidden = Probe(s, "Hidden").node();
    hidden.SetActive(false);
    LoopProbe& disabled = Probe(s, "Off");
    disabled.SetEnabled(false);
    f.Start();
    // onLoad belongs to the object, so a disabled component on an active object has it.
    EXPECT_EQ(TakeTrace(), (Trace{"load Off"}));
    f.Frames(3, 0.02f);
    EXPECT_TRUE(TakeTrace().empty());

    hidden.SetActive(true);
    // The load happens inside SetActive and not at the next frame, so the caller may use the
    // object straight away.
    EXPECT_EQ(TakeTrace(), (Trace{"load Hidden"})) << "first activation loads at once";
    disabled.SetEnabled(true);
    f.engine.Frame(0.02f);
    EXPECT_EQ(TakeTrace(), (Trace{"start Hidden", "start Off", "step Hidden", "step Off",
                                  "frame Hidden", "frame Off", "late Hidden", "late Off"}));

    hidden.SetActive(false);
    disabled.SetEnabled(false);
    f.engine.Frame(0.02f);
    EXPECT_TRUE(TakeTrace().empty());
    hidden.SetActive(true);
    f.engine.Frame(0.02f);
    // Coming back brings the per-frame hooks only. Whether a component was loaded and started is
    // remembered through the inactive spell.
    EXPECT_EQ(TakeTrace(), (Trace{"step Hidden", "frame Hidden", "late Hidden"}))
        << "loaded and started once";
}

TEST_F(EngineTest, ReloadBuildsAFreshSceneAndABadFileKeepsTheOldOne) {
    const std::string path =
        ::testing::TempDir() + "aloft_engine_reload_" + std::to_string(getpid()) + ".json";
    // The stream is closed when the lambda returns, so a reload that follows reads the complete
    // text.
    auto write = [&](const char* text) { std::ofstream(path, std::ios::binary) << text; };
    write(R"({"objects": [{"name": "A", "components": [{"type": "HookRecorder"}]}]})");
    f.engine.LoadScene(path);
    Handle<SceneNode> first = f.scene().FindPath("A");
    ASSERT_TRUE(first);
    f.Frames(2);

    f.scene().RequestReload();
    EXPECT_TRUE(first) << "a reload waits for the frame end";
    f.engine.Frame(1.0f / 60);
    EXPECT_TRUE(first.IsNone());
    Handle<SceneNode> second = f.scene().FindPath("A");
    ASSERT_TRUE(second);
    auto* recorder = second->GetComponent<HookRecorder>();
    // The new scene is loaded and started within the frame end that replaces the old one, but has
    // had no frame of its own yet, hence 0 frames.
    EXPECT_EQ(recorder->loadCount, 1);
    EXPECT_EQ(recorder->startCount, 1);
    EXPECT_EQ(recorder->frameCount, 0);
    EXPECT_EQ(f.engine.reloadCount(), 1);

    // The doubled comma makes this invalid JSON, so the reload fails while parsing.
    write(R"({"objects": [ {"name": "A",, } ]})");
    f.scene().RequestReload();
    {
        Log::Capture log;
        f.engine.Frame(1.0f / 60);
        EXPECT_EQ(log.count(), 1) << log.text();
        EXPECT_TRUE(log.Contains(path)) << log.text();
    }
    // Fatal on failure: recorder points into this node and may be read only while the node lives.
    ASSERT_TRUE(second) << "the old scene keeps running";
    f.Frames(2);
    // The frame whose reload failed still ran its hooks: 1 + 2 = 3.
    EXPECT_EQ(recorder->frameCount, 3);

    // A file that parses but fails in onLoad must not replace the running scene either.
    write(R"({"objects": [{"name": "B", "components": [{"type": "FailingLoad", "fail": true}]}]})");
    // The failure comes after parsing and building, so the new scene has to get through its load
    // before the old one may go.
    f.scene().RequestReload();
    {
        Log::Capture log;
        f.engine.Frame(1.0f / 60);
        EXPECT_TRUE(log.Contains("refused at load")) << log.text();
    }
    ASSERT_TRUE(second) << "the old scene keeps running";
    EXPECT_EQ(f.scene().FindPath("B"), nullptr);
    f.Frames(1);
    // The 3 from before, the frame of the second failed reload and one more make 5.
    EXPECT_EQ(recorder->frameCount, 5);

    // Like a reload, a quit asked for by the scene reaches the engine in the course of the next
    // frame, not inside this call.
    f.scene().RequestQuit();
    EXPECT_FALSE(f.engine.quitRequested());
    f.engine.Frame(1.0f / 60);
    EXPECT_TRUE(f.engine.quitRequested());
    std::filesystem::remove(path);
}

}  // namespace

// Registered so that the scene text of the reload case can name it as a component type.
ALOFT_COMPONENT(FailingLoad)

}  // namespace aloft
