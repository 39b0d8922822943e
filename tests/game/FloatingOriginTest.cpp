/*
 * Drives a FloatingOriginAdvanced component and checks what a world shift does to the rest of its
 * scene. A test moves the reference node and then runs a frame, in which the component compares
 * that node's distance from the origin with its limit and, beyond it, takes the node's whole
 * position off the world. The World struct serves the first three tests. The last two build their
 * own scenes, because bodies, particles or a listener and the component's fields have to be in
 * place before Start.
 */
#include "game/FloatingOrigin.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The node pointers are borrowed from the scene that f holds, so other and child are of no use
// once a test has destroyed "Hill".
struct World {
    test::SceneFixture f;
    Scene* s = nullptr;
    SceneNode* reference = nullptr;
    SceneNode* other = nullptr;  // a group: a root with a child and no components
    SceneNode* child = nullptr;
    FloatingOriginAdvanced* origin = nullptr;

    explicit World(bool once = true) {
        s = &f.NewScene();
        reference = &s->CreateNode("Aircraft");
        other = &s->CreateNode("Hill");
        other->SetPosition({10, 0, 10});
        child = &s->CreateNode("Tree", other);
        child->SetLocalPosition({0, 5, 0});
        origin = &reference->AddComponent<FloatingOriginAdvanced>();
        // Set before Start, when a component that collects once gathers its nodes.
        origin->collectObjectsOnce = once;
        f.Start();
    }
    // p is in the present, already shifted coordinates. The frame gives the component its chance
    // to shift.
    void MoveTo(Vec3 p) {
        reference->SetPosition(p);
        f.Frames(1);
    }
};

TEST(FloatingOriginTest, ShiftsOnlyBeyondTheDistance) {
    World w;
    w.MoveTo({60, 0, 80});  // exactly 100: no shift
    EXPECT_FALSE(w.origin->originChanged);
    EXPECT_EQ((Vec3{60, 0, 80}), w.reference->position());

    // The length of (60, 80.1) is about 100.08, just over the limit, and the full offset is taken
    // off, not just the excess.
    w.MoveTo({60, 0, 80.1f});
    EXPECT_TRUE(w.origin->originChanged);
    EXPECT_EQ((Vec3{0, 0, 0}), w.reference->position());
    // The group stays where it was authored; its child moves, its local position kept small.
    EXPECT_EQ((Vec3{10, 0, 10}), w.other->position());
    EXPECT_EQ((Vec3{-50, 5, -70.1f}), w.child->position());
    EXPECT_EQ((Vec3{60, 0, 80.1f}), w.origin->worldOffset);
    w.f.Frames(1);
    EXPECT_FALSE(w.origin->originChanged);  // true for the shifting frame only
}

TEST(FloatingOriginTest, OffsetsAddUpAndTheAbsolutePositionHolds) {
    World w;
    w.MoveTo({150, 0, 0});
    w.MoveTo({0, 120, 0});  // straight up shifts too
    EXPECT_EQ((Vec3{150, 120, 0}), w.origin->worldOffset);
    // About 7 m from the origin, so nothing shifts: the absolute position is the offset (150, 120,
    // 0) plus (3, 4, 5).
    w.MoveTo({3, 4, 5});
    EXPECT_EQ((Vec3{153, 124, 5}), w.origin->absolutePosition);
    EXPECT_EQ((Vec3{10 - 150, 5 - 120, 10}), w.child->position());
}

TEST(FloatingOriginTest, NodesMadeAfterStartMoveOnlyWithoutCollectingOnce) {
    for (bool once : {true, false}) {
        World w(once);
        SceneNode& late = w.s->CreateNode("Late");
        late.SetPosition({1, 2, 3});
        w.s->Destroy(*w.s->Find("Hill"));  // a gathered node gone: skipped, not a crash
        w.f.Frames(1);
        w.MoveTo({200, 0, 0});
        EXPECT_EQ(once ? (Vec3{1, 2, 3}) : (Vec3{-199, 2, 3}), late.position()) << once;
    }
}

TEST(FloatingOriginTest, FarBodiesSleepAndNearOnesGetTheDefault) {
    // A distance of 0 turns the sleep handling off, so both thresholds must stay as they were.
    for (float physicsDistance : {1000.0f, 0.0f}) {
        test::SceneFixture f;
        Scene& s = f.NewScene();
        SceneNode& reference = s.CreateNode("Aircraft");
        auto body = [&](const char* name, Vec3 at) {
            SceneNode& n = s.CreateNode(name);
            n.SetPosition(at);
            RigidBody& b = n.AddComponent<RigidBody>();
            // Kinematic bodies aren't moved by gravity, so the distances below hold.
            b.SetIsKinematic(true);
            return &b;
        };
        RigidBody* far = body("Far", {1400, 0, 0});    // 1200 m from the new origin
        RigidBody* near = body("Near", {1100, 0, 0});  // 900 m
        const float before = near->sleepThreshold();
        auto& origin = reference.AddComponent<FloatingOriginAdvanced>();
        origin.physicsDistance = physicsDistance;
        f.Start();
        reference.SetPosition({200, 0, 0});
        f.Frames(1);
        ASSERT_TRUE(origin.originChanged);
        if (physicsDistance > 0.0f) {
            // No motion exceeds the largest float, so a far body counts as at rest.
            EXPECT_EQ(std::numeric_limits<float>::max(), far->sleepThreshold());
            EXPECT_FLOAT_EQ(0.14f, near->sleepThreshold());
        } else {
            EXPECT_EQ(before, far->sleepThreshold());
            EXPECT_EQ(before, near->sleepThreshold());
        }
    }
}

TEST(FloatingOriginTest, MovesTheTrailAndTellsListeners) {
    struct Listener : Component, WorldShiftListener {
        Vec3 heard;
        void OnWorldShift(Vec3 shift) override { heard = heard + shift; }
    };
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& reference = s.CreateNode("Aircraft");
    SceneNode& trail = s.CreateNode("Trail");
    auto& particles = trail.AddComponent<ParticleSystem>();
    // Leaves just the three particles of the Emit call, which are compared by index.
    particles.emitting = false;
    Listener& listener = s.CreateNode("Wind").AddComponent<Listener>();
    auto& origin = reference.AddComponent<FloatingOriginAdvanced>();
    origin.trailRenderer = &trail;
    f.Start();
    particles.Emit(3);
    std::vector<ParticleSystem::Particle> before;
    particles.GetParticles(before);
    reference.SetPosition({0, 0, 500});
    f.Frames(1);
    std::vector<ParticleSystem::Particle> after;
    ASSERT_EQ(3, particles.GetParticles(after));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(before[i].position.z - 500.0f, after[i].position.z,
                    0.1f);  // plus a frame's drift
    // Listeners get the amount taken off the world, so it is positive here while positions fall by
    // 500.
    EXPECT_EQ((Vec3{0, 0, 500}), listener.heard);
}

}  // namespace
}  // namespace aloft
