// Time of one 0.02 s physics step (PhysicsWorld::OnFixedStep) for a rope of 30 segments built
// by the Rope component: 30 bodies with capsule colliders and 31 spring joints solved at the
// joints' 40 iterations. The rope is the winch scene's line (5 m segments, 1.2 mm nylon),
// fastened at one end to a fixed hook and at the other to a 20 g line end,
// - hanging: swinging free in the air, never touching anything;
// - on the ground: let go over a plane so that it lies on it, every segment in contact.
// Both kept awake (sleep threshold 0) so that every step pays for every body.
//
// Target: under 0.5 ms per step (a winch scene's line beside an aircraft's 1 ms budget).

#include <benchmark/benchmark.h>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/settings/SettingsStore.h"
#include "systems/Rope.h"

namespace aloft {
namespace {

void BM_RopeStep(benchmark::State& state) {
    const bool onGround = state.range(0) != 0;
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Scene& scene = engine.NewScene();
    if (onGround) scene.CreateNode("Ground").AddComponent<PlaneCollider>();
    const float height = onGround ? 0.5f : 200.0f;
    SceneNode& hookNode = scene.CreateNode("Hook");
    hookNode.SetPosition({0, height, 0.0f});
    auto& hook = hookNode.AddComponent<RigidBody>();
    hook.SetIsKinematic(true);
    SceneNode& endNode = scene.CreateNode("LineEnd");
    endNode.SetPosition({0, height, 150.0f});
    auto& end = endNode.AddComponent<RigidBody>();
    end.SetMass(0.02f);
    endNode.AddComponent<SphereCollider>().radius = 0.03f;
    SceneNode& ropeNode = scene.CreateNode("Line");
    ropeNode.SetPosition({0, height, 2.5f});
    ropeNode.SetEulerAngles({0, 180, 0});
    auto& rope = ropeNode.AddComponent<Rope>();
    rope.anchor_A = &hook;
    rope.anchor_B = &end;
    rope.length = 30;
    rope.res = 5;
    rope.diameter = 0.0012f;
    rope.density = 1150;
    engine.Start();
    scene.ForEachNode([](SceneNode& n) {
        if (auto* rb = n.GetComponent<RigidBody>()) rb->SetSleepThreshold(0.0f);
    });
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    for (int i = 0; i < 100; ++i) world.OnFixedStep(scene, 0.02f);  // falls, swings, settles
    for (auto _ : state) world.OnFixedStep(scene, 0.02f);
    state.counters["substeps"] = world.lastSubsteps();
    state.SetLabel(onGround ? "on the ground" : "hanging");
}
BENCHMARK(BM_RopeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aloft
