// Bullet's float transcendentals are the project's own, so the desktop's shared libbullet and
// the web build's compiled Bullet compute the same bits. The arguments are ones where glibc's
// result differs from dm's in the last bit, so a build that falls back to the C library fails.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/DetMath.h"

namespace aloft {
namespace {

TEST(BulletLibm, TheFiveFunctionsAreTheProjectsOwn) {
    struct Case {
        const char* name;
        float (*libm)(float, float);
        float (*own)(float, float);
        float x, y;
    };
    // glibc 2.36: sinf(0.469900072) 0.452797174, dm 0.452797204; acosf(-0.8118999) 2.51819563,
    // dm 2.51819539; atan2f(-2.89039993, 0.7) -1.3331902, dm -1.33319008.
    const Case cases[] = {
        {"sinf", [](float x, float) { return sinf(x); }, [](float x, float) { return dm::Sin(x); },
         0.469900072f, 0},
        {"cosf", [](float x, float) { return cosf(x); }, [](float x, float) { return dm::Cos(x); },
         1.93580091f, 0},
        {"asinf", [](float x, float) { return asinf(x); },
         [](float x, float) { return dm::Asin(x); }, -0.962599993f, 0},
        {"acosf", [](float x, float) { return acosf(x); },
         [](float x, float) { return dm::Acos(x); }, -0.8118999f, 0},
        {"atan2f", [](float y, float x) { return atan2f(y, x); },
         [](float y, float x) { return dm::Atan2(y, x); }, -2.89039993f, 0.7f},
    };
    for (const Case& c : cases) {
        volatile float x = c.x, y = c.y;  // called, not folded by the compiler
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.libm(x, y)),
                  std::bit_cast<std::uint32_t>(c.own(x, y)))
            << c.name << "(" << c.x << ", " << c.y << ")";
    }
    // dm's own answer differs from glibc's here, or the cases above would show nothing.
    EXPECT_NE(dm::Sin(0.469900072f), 0.452797174f);
}

// Inside the shared library too: a hinge's angle is atan2f of two entries of B's basis, worked
// out in libBulletDynamics, not in this program.
TEST(BulletLibm, BulletsOwnCallsTakeTheProjectsAtan2) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    btRigidBody a(info), b(info);
    btHingeConstraint hinge(a, b, btTransform::getIdentity(), btTransform::getIdentity());
    btTransform ta = btTransform::getIdentity(), tb = btTransform::getIdentity();
    const float y = -2.89039993f, x = 0.7f;
    // The angle is atan2(B's basis column 1 along A's frame x, along its y).
    tb.setBasis(btMatrix3x3(1, y, 0, 0, x, 0, 0, 0, 1));
    const float angle = hinge.getHingeAngle(ta, tb);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::fabs(angle)),
              std::bit_cast<std::uint32_t>(std::fabs(dm::Atan2(y, x))))
        << angle << " against dm " << dm::Atan2(y, x);
}

}  // namespace
}  // namespace aloft
