#include "platform/render/Mat4.h"

#include <gtest/gtest.h>

#include "tests/support/Approx.h"

namespace aloft {
namespace {

TEST(Mat4Test, PerspectiveKeepsHandednessAndMapsTheDepthRange) {
    const Mat4 p = Mat4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
    test::ExpectNear({0, 0, -1}, p.MultiplyPoint({0, 0, 1}));
    test::ExpectNear({0, 0, 1}, p.MultiplyPoint({0, 0, 100}), 1e-5f);
    // Right stays right and up stays up: no axis is mirrored, so winding seen on screen is
    // the winding seen in the world.
    const Vec3 q = p.MultiplyPoint({2, 1, 2});
    EXPECT_NEAR(q.x, 0.5f, 1e-6f);
    EXPECT_NEAR(q.y, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(p.ClipW({3, 4, 7}), 7.0f);
}

TEST(Mat4Test, ViewUndoesThePose) {
    const Quat r = Quat::Euler(20, 130, -15);
    const Vec3 at{5, -3, 9};
    const Mat4 view = Mat4::View(at, r);
    test::ExpectNear({0, 0, 0}, view.MultiplyPoint(at), 1e-5f);
    test::ExpectNear({0, 0, 4}, view.MultiplyPoint(at + r * Vec3::Forward() * 4), 1e-5f);
    const Mat4 model = Mat4::TRS(at, r, {1, 1, 1});
    const Mat4 identity = view * model;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity.m[i], Mat4::Identity().m[i], 1e-5f);
    const Mat4 back = model.Inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], view.m[i], 1e-5f);
}

TEST(Mat4Test, TrsScalesThenTurnsThenMoves) {
    const Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 1, 1});
    test::ExpectNear({1, 2, 1}, m.MultiplyPoint({1, 0, 0}), 1e-5f);  // x doubled, turned to -z
    EXPECT_EQ(Mat4{}.Inverse().m[5], 1.0f);
    Mat4 singular;
    singular.at(0, 0) = 0.0f;
    EXPECT_EQ(singular.Inverse().m[0], 1.0f);  // identity for a singular matrix
}

}  // namespace
}  // namespace aloft
