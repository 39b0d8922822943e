#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& Make(test::SceneFixture& fixture) {
        SceneNode& n = fixture.NewScene().CreateNode("Smoke");
        n.SetPosition({10, 20, 30});
        auto& ps = n.AddComponent<ParticleSystem>();
        ps.maxParticles = 50;
        ps.emissionRate = 20;
        ps.startLifetime = 1.0f;
        fixture.Start();
        return ps;
    }
    test::SceneFixture f;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToTheMaximumAndExpires) {
    ParticleSystem& ps = Make(f);
    f.Frames(10, 0.05f);  // 0.5 s at 20 per second
    EXPECT_EQ(ps.particleCount(), 10);
    for (const auto& p : ps.particles()) {
        EXPECT_GT(p.remainingLifetime, 0.0f);
        EXPECT_LE(p.remainingLifetime, 1.0f);
    }
    ps.emissionRate = 1000;
    f.Frames(1, 0.05f);
    EXPECT_EQ(ps.particleCount(), 50);
    ps.emitting = false;
    f.Frames(21, 0.05f);  // everyone's life is over
    EXPECT_EQ(ps.particleCount(), 0);
    // A rate near the float limit fills up at once instead of converting out of int range.
    ps.emitting = true;
    ps.emissionRate = 3e38f;
    f.Frames(2, 0.05f);
    EXPECT_EQ(ps.particleCount(), 50);
}

TEST_F(ParticleSystemTest, CopyOutAndWriteBackRoundTrip) {
    ParticleSystem& ps = Make(f);
    f.Frames(10, 0.05f);
    std::vector<ParticleSystem::Particle> buffer(static_cast<size_t>(ps.maxParticles));
    const int n = ps.GetParticles(buffer);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(buffer.size(), 50u);  // a long enough buffer keeps its length
    const Vec3 before = buffer[3].position;
    const Vec3 shift{-100, 0, 50};
    for (int i = 0; i < n; ++i) buffer[static_cast<size_t>(i)].position += shift;
    ps.SetParticles(buffer, n);
    ASSERT_EQ(ps.particleCount(), 10);
    test::ExpectNear(before + shift, ps.particles()[3].position);

    std::vector<ParticleSystem::Particle> small;
    EXPECT_EQ(ps.GetParticles(small), 10);
    EXPECT_EQ(small.size(), 10u);  // a short one grows

    ps.SetParticles(buffer, 500);  // more than given: only what the buffer holds
    EXPECT_EQ(ps.particleCount(), 50);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    test::SceneFixture other;
    ParticleSystem& a = Make(f);
    ParticleSystem& b = Make(other);
    f.Frames(7, 0.05f);
    other.Frames(7, 0.05f);
    ASSERT_EQ(a.particleCount(), b.particleCount());
    for (int i = 0; i < a.particleCount(); ++i) {
        EXPECT_EQ(a.particles()[static_cast<size_t>(i)].position,
                  b.particles()[static_cast<size_t>(i)].position);
        EXPECT_EQ(a.particles()[static_cast<size_t>(i)].velocity,
                  b.particles()[static_cast<size_t>(i)].velocity);
    }
    // Straight out of the cone about the node's forward axis, at the start speed.
    for (const auto& p : a.particles()) {
        EXPECT_NEAR(p.velocity.Length(), a.startSpeed, 1e-4f);
        EXPECT_GT(p.velocity.z,
                  a.startSpeed * std::cos(a.shapeAngle * 3.14159265f / 180.0f) - 1e-4f);
    }
}

}  // namespace
}  // namespace aloft
