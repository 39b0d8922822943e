// Time of one 0.02 s physics step (PhysicsWorld::OnFixedStep: flush, Bullet, write-back,
// triggers) on one thread, for 1, 10 and 100 bodies with one joint per five bodies.
//
// The scene: a static ground, and groups of five boxes resting on it side by side, kept awake
// (sleep threshold 0) so that every step pays for every contact. In each group the first box
// carries the joint to the second: a stiff hinge spring (a control surface), a spring joint
// (a rope link) or a fixed joint, by the second argument.
//
// Target: 100 bodies with 20 joints under 0.6 ms per step.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {
namespace {

enum JointKind { kHingeSpring, kSpring, kFixed };

void Build(Scene& scene, int bodies, JointKind kind) {
    SceneNode& ground = scene.CreateNode("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    RigidBody* first = nullptr;
    for (int i = 0; i < bodies; ++i) {
        const int group = i / 5, member = i % 5;
        SceneNode& n = scene.CreateNode("Box_" + std::to_string(i));
        n.SetPosition({static_cast<float>(group % 10) * 8.0f + static_cast<float>(member) * 1.2f,
                       0.5f, static_cast<float>(group / 10) * 4.0f});
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetSleepThreshold(0.0f);
        rb.SetMaxAngularVelocity(10000.0f);
        n.AddComponent<BoxCollider>();
        if (member == 0) first = &rb;
        if (member != 1) continue;
        // The joint sits on the second box and ties it to the first.
        if (kind == kHingeSpring) {
            auto& j = n.AddComponent<HingeJoint>();
            j.connectedBody = first;
            j.anchor = {-0.6f, 0, 0};
            j.axis = Vec3::Forward();
            j.useSpring = true;
            j.spring = {50000.0f, 0.2f, 0.0f};
        } else if (kind == kSpring) {
            auto& j = n.AddComponent<SpringJoint>();
            j.connectedBody = first;
            j.anchor = {-0.6f, 0, 0};
            j.spring = 10000.0f;
            j.damper = 100.0f;
        } else {
            n.AddComponent<FixedJoint>().connectedBody = first;
        }
    }
    // A single body still gets its joint, to the world.
    if (bodies == 1) {
        auto& j = first->node().AddComponent<SpringJoint>();
        j.anchor = {0, 0.5f, 0};
        j.spring = 10000.0f;
        j.damper = 100.0f;
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    const auto kind = static_cast<JointKind>(state.range(1));
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Scene& scene = engine.NewScene();
    Build(scene, bodies, kind);
    engine.Start();
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    for (int i = 0; i < 100; ++i) world.OnFixedStep(scene, 0.02f);  // settle on the ground
    for (auto _ : state) world.OnFixedStep(scene, 0.02f);
    state.counters["substeps"] = world.lastSubsteps();
    state.counters["joints"] = bodies == 1 ? 1 : bodies / 5;
    state.SetLabel(kind == kHingeSpring ? "hinge springs"
                   : kind == kSpring    ? "spring joints"
                                        : "fixed joints");
}
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{1, 10, 100}, {kHingeSpring, kSpring, kFixed}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aloft
