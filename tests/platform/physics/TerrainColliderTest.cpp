/*
 * Checks that the ground physics collides with is the surface the terrain tile itself reports,
 * first with rays cast straight down and then with a ball left to settle. Both tests build the
 * same hilly tile and call Start before they use the ground.
 */
#include "platform/physics/TerrainCollider.h"

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct Hills : test::SceneFixture {
    Scene* s = &NewScene();
    TerrainTile* tile = nullptr;
    Hills() {
        SceneNode& n = s->CreateNode("Terrain");
        n.SetPosition({-250, 5, 100});  // a corner away from the origin, a raised base
        tile = &n.AddComponent<TerrainTile>();
        tile->size = {500, 120, 400};
        tile->resolution = 65;
        tile->flatRadius = 0;
        n.AddComponent<TerrainCollider>();
    }
};

TEST(TerrainColliderTest, GroundHeightAgreesWithTheTile) {
    Hills h;
    h.Start();
    PhysicsWorld& world = PhysicsWorld::Of(*h.s);
    int n = 0;
    // Off-grid points all over the tile, edges included.
    for (float u = 0.0f; u <= 1.0f; u += 0.0537f) {
        for (float v = 0.0f; v <= 1.0f; v += 0.0731f) {
            // The tile spans x from -250 to 250 and z from 100 to 500, so u = v = 0 is the node's
            // own corner.
            Vec3 p{-250 + 500 * u, 0, 100 + 400 * v};
            PhysicsWorld::RaycastHit hit;
            ASSERT_TRUE(world.Raycast({p.x, 500, p.z}, {0, -1, 0}, 1000, hit)) << u << " " << v;
            EXPECT_NEAR(h.tile->SampleHeight(p), hit.point.y, 2e-4f) << u << " " << v;
            // A dot product of 0.9999 lets the normals differ by about 0.8 degrees.
            EXPECT_GT(Vec3::Dot(hit.normal, h.tile->SampleNormal(p)), 0.9999f);
            ++n;
        }
    }
    // The steps give 19 by 14 points, 266 rays, so this fails if the loops are cut short.
    EXPECT_GT(n, 200);
}

TEST(TerrainColliderTest, ABallComesToRestOnTheGround) {
    Hills h;
    SceneNode& ball = h.s->CreateNode("Ball");
    Vec3 at{0, 0, 300};
    ball.SetPosition({at.x, 200, at.z});
    ball.AddComponent<RigidBody>();
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    h.Start();
    // Moved by code to just above the ground: the body goes with its node.
    ball.SetPosition({at.x, h.tile->SampleHeight(at) + 1.0f, at.z});
    ball.GetComponent<RigidBody>()->SetAngularDrag(50.0f);
    h.Frames(100, 0.02f);
    Vec3 p = ball.position();
    // Measured under where the ball ended, since it may have rolled. On a slope the centre sits
    // radius / cos(slope) above the ground, hence the room above 0.5.
    EXPECT_GT(p.y - h.tile->SampleHeight(p), 0.45f);
    EXPECT_LT(p.y - h.tile->SampleHeight(p), 0.6f);
}

}  // namespace
}  // namespace aloft
