/*
 * Exercises a mesh filled by hand: the caller writes vertices and triangles directly, then asks
 * for bounds, normals or a validity check. Bounds and normals are derived data, so the tests call
 * the recalculation after each change before they read them.
 */
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace aloft {
namespace {

TEST(MeshTest, BoundsCoverTheVerticesAndAreZeroWhenEmpty) {
    Mesh m;
    // Gives the bounds a value other than zero first, so the empty case fails if the old result is
    // kept.
    m.vertices = {{1, 2, 3}};
    m.RecalculateBounds();
    m.vertices.clear();
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().center, Vec3{});
    EXPECT_EQ(m.bounds().extents, Vec3{});

    m.vertices = {{-1, 0, 2}, {3, -4, 2}, {1, 2, 6}};
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().min(), Vec3(-1, -4, 2));
    EXPECT_EQ(m.bounds().max(), Vec3(3, 2, 6));
    EXPECT_EQ(m.bounds().center, Vec3(1, -1, 4));
}

TEST(MeshTest, NormalsAreAreaWeightedAndFollowTheWinding) {
    // Vertex 0 is shared by a triangle of area 2 facing +y and one of area 0.5 facing +z,
    // both by (p2 - p0) x (p1 - p0).
    Mesh m;
    m.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0, 1, 0}};
    // The first triangle gives (0, 4, 0) and the second (0, 0, 1), so the shared normal is (0, 4,
    // 1) / sqrt(17), about (0, 0.97, 0.24).
    m.triangles = {0, 1, 2, 0, 4, 3};
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 5u);
    EXPECT_NEAR(m.normals[1].y, 1.0f, 1e-6f);
    EXPECT_NEAR(m.normals[4].z, 1.0f, 1e-6f);
    // Weights 4 : 1 by area, not 1 : 1 by count.
    Vec3 expected = Vec3(0, 4, 1).Normalized();
    EXPECT_NEAR(m.normals[0].y, expected.y, 1e-6f);
    EXPECT_NEAR(m.normals[0].z, expected.z, 1e-6f);
}

TEST(MeshTest, DegenerateTrianglesGiveZeroNormalsButTinyOnesStillCount) {
    Mesh m;
    // The small triangle's cross product is only 1e-8 long, so a fixed cut-off near that size
    // would wrongly drop it. Vertices 0, 3 and 6 share a position but not a normal: contributions
    // are gathered by index.
    m.vertices = {{0, 0, 0}, {1, 1, 1},     {2, 2, 2},      // collinear
                  {0, 0, 0}, {0, 0, 1e-4f}, {1e-4f, 0, 0},  // 0.1 mm
                  {0, 0, 0}};                               // unused
    m.triangles = {0, 1, 2, 3, 4, 5};
    m.RecalculateNormals();
    for (int i : {0, 1, 2, 6}) EXPECT_EQ(m.normals[i], Vec3{}) << i;
    for (int i : {3, 4, 5}) EXPECT_NEAR(m.normals[i].Length(), 1.0f, 1e-5f) << i;
}

TEST(MeshTest, ValidateNamesWhatIsWrong) {
    Mesh good;
    good.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    good.triangles = {0, 1, 2};
    // Success must clear an old message.
    std::string why = "stale";
    EXPECT_TRUE(good.Validate(&why));
    EXPECT_EQ(why, "");
    EXPECT_TRUE(Mesh().Validate());

    struct Case {
        const char* name;
        void (*spoil)(Mesh&);
        const char* message;
    } cases[] = {
        {"partial triangle", [](Mesh& m) { m.triangles.push_back(0); }, "multiple of 3"},
        {"index out of range", [](Mesh& m) { m.triangles[1] = 3; }, "out of range"},
        {"normal count",
         [](Mesh& m) {
             m.normals = {{0, 0, 1}};
         },
         "normals"},
        {"uv count",
         [](Mesh& m) {
             m.uvs = {{0, 0}};
         },
         "uvs"},
        {"NaN vertex", [](Mesh& m) { m.vertices[2].x = std::numeric_limits<float>::quiet_NaN(); },
         "not finite"},
    };
    for (const Case& c : cases) {
        Mesh m = good;
        c.spoil(m);
        EXPECT_FALSE(m.Validate(&why)) << c.name;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << why;
        // The message is optional and must not affect the verdict.
        EXPECT_FALSE(m.Validate()) << c.name;
    }
}

}  // namespace
}  // namespace aloft
