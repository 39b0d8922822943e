/*
 * Measures generated meshes by geometry instead of comparing vertex lists. The helpers build on
 * one vector per triangle, which points outwards and is twice the triangle's area: summed over the
 * triangles facing a direction it gives a shadow area, and combined with centroids it gives a
 * volume. The tests compare these with the formulas for ideal boxes, cylinders, capsules and
 * wings, with looser tolerances where flat sides stand in for curves. Further tests check that
 * closed shapes are watertight and wound outwards, and that unusable arguments still give valid,
 * finite meshes.
 */
#include "platform/render/MeshGen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace aloft {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// (p2 - p0) x (p1 - p0) of triangle t: outwards, twice its area.
Vec3 FaceVector(const Mesh& m, size_t t) {
    // Indices are used unchecked, so t must be the first of three entries and the mesh must have
    // valid indices.
    Vec3 p0 = m.vertices[m.triangles[t]], p1 = m.vertices[m.triangles[t + 1]],
         p2 = m.vertices[m.triangles[t + 2]];
    return Vec3::Cross(p2 - p0, p1 - p0);
}

Vec3 Centroid(const Mesh& m, size_t t) {
    return (m.vertices[m.triangles[t]] + m.vertices[m.triangles[t + 1]] +
            m.vertices[m.triangles[t + 2]]) /
           3.0f;
}

// Half the sum of c . d over the triangles facing d: the shadow area of a closed convex mesh.
double FacingArea(const Mesh& m, Vec3 direction) {
    const Vec3 d = direction.Normalized();
    double sum = 0.0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        double cd = Vec3::Dot(FaceVector(m, t), d);
        // Triangles facing away have a negative product and are skipped, as is one seen edge-on,
        // whose product is zero. In a convex mesh each line along d then meets one counted face,
        // apart from edges. In a mesh with hollows, faces lying behind one another would both
        // count.
        if (cd > 0.0) sum += cd;
    }
    return 0.5 * sum;
}

// Divergence theorem: positive only when the faces point outwards overall.
double Volume(const Mesh& m) {
    double sum = 0.0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        sum += Vec3::Dot(Centroid(m, t) - m.bounds().center, FaceVector(m, t));
    // A triangle and the centre span a tetrahedron of a third of area times height, while the
    // product summed here is twice area times height: six times that volume.
    return sum / 6.0;
}

struct Shape {
    std::string name;
    Mesh mesh;
    // Clear this for a shape whose correct faces may still point towards the centre of its bounds,
    // such as the hollow underside of a cambered wing.
    bool convex = true;
};

// Covers all three axes, low and odd segment counts, and a capsule of height 0.1 and radius 0.1,
// which is too short to have a straight part.
std::vector<Shape> ClosedShapes() {
    return {
        {"box", MeshGen::Box({2, 0.02f, 0.3f})},
        {"wing", MeshGen::WingSection(0.2f, 1.0f, 0.024f)},
        {"cambered wing", MeshGen::WingSection(0.25f, 0.8f, 0.03f, 0.01f, 20), false},
        {"capsule y", MeshGen::Capsule(0.1f, 1.0f)},
        {"capsule x", MeshGen::Capsule(0.05f, 0.4f, 0, 12)},
        {"capsule z, no straight part", MeshGen::Capsule(0.1f, 0.1f, 2)},
        {"cylinder y", MeshGen::Cylinder(0.1f, 1.0f)},
        {"cylinder x", MeshGen::Cylinder(0.2f, 0.05f, 0, 7)},
        {"cylinder z", MeshGen::Cylinder(0.1f, 1.0f, 2)},
        {"sphere", MeshGen::Sphere(0.5f)},
        {"coarse sphere", MeshGen::Sphere(2.0f, 3)},
    };
}

TEST(MeshGenTest, BoxFacingAreaIsItsShadowInEveryDirection) {
    const Mesh box = MeshGen::Box({2, 0.02f, 0.3f});
    // Four vertices for each of six faces: corners are not shared, so each face can keep its own
    // flat normal.
    EXPECT_EQ(box.vertices.size(), 24u);
    EXPECT_EQ(box.triangleCount(), 12);
    // The areas are 0.006, 0.6 and 0.04. Along (1, 1, 1) three faces are visible, each shortened
    // by 1/sqrt(3), so the shadow is 0.646 * 0.577, about 0.373.
    const double ax = 0.02 * 0.3, ay = 2 * 0.3, az = 2 * 0.02;
    const double r3 = 1.0 / std::sqrt(3.0);
    struct Case {
        Vec3 d;
        double area;
    } cases[] = {
        {{1, 0, 0}, ax},
        {{-1, 0, 0}, ax},
        {{0, 1, 0}, ay},
        {{0, -1, 0}, ay},
        {{0, 0, 1}, az},
        {{0, 0, -1}, az},
        {{0, 5, 0}, ay},  // the direction is normalised
        {{1, 1, 1}, (ax + ay + az) * r3},
        {{-1, 1, -1}, (ax + ay + az) * r3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FacingArea(box, c.d), c.area, 1e-6 * c.area)
            << c.d.x << " " << c.d.y << " " << c.d.z;
}

TEST(MeshGenTest, RoundShapesShadowTheirOutline) {
    // Seen from the side, a capsule is a rectangle with a half disc at each end. Its height
    // includes the ends, so the straight part is 1 - 0.2 = 0.8 long and the shadow 0.16 + 0.031 =
    // 0.191.
    const double r = 0.1, h = 1.0, disc = kPi * r * r;
    struct Case {
        const char* name;
        Mesh mesh;
        int axis;
        double along, across, halfLength;
    } cases[] = {
        {"cylinder x", MeshGen::Cylinder(0.1f, 1.0f, 0), 0, disc, 2 * r * h, h / 2},
        {"cylinder y", MeshGen::Cylinder(0.1f, 1.0f, 1), 1, disc, 2 * r * h, h / 2},
        {"cylinder z", MeshGen::Cylinder(0.1f, 1.0f, 2), 2, disc, 2 * r * h, h / 2},
        {"capsule x", MeshGen::Capsule(0.1f, 1.0f, 0), 0, disc, 2 * r * (h - 2 * r) + disc, h / 2},
        {"capsule y", MeshGen::Capsule(0.1f, 1.0f, 1), 1, disc, 2 * r * (h - 2 * r) + disc, h / 2},
        {"capsule z", MeshGen::Capsule(0.1f, 1.0f, 2), 2, disc, 2 * r * (h - 2 * r) + disc, h / 2},
        {"sphere", MeshGen::Sphere(0.1f), 1, disc, disc, r},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            Vec3 d;
            d[axis] = 1.0f;
            double expected = axis == c.axis ? c.along : c.across;
            // 16 sides make the outline a polygon: about 2.5% short of a circle.
            EXPECT_NEAR(FacingArea(c.mesh, d), expected, 0.03 * expected)
                << c.name << " axis " << axis;
            // The flat sides cost area but not reach: with vertices on the axes the bounds get the
            // full radius, hence a much tighter tolerance than for the shadow.
            EXPECT_NEAR(c.mesh.bounds().extents[axis], axis == c.axis ? c.halfLength : r, 1e-6)
                << c.name << " axis " << axis;
        }
    }
}

TEST(MeshGenTest, WingSectionHasTheAreasOfAWing) {
    const float chord = 0.2f, span = 1.0f, thickness = 0.024f;
    const Mesh wing = MeshGen::WingSection(chord, span, thickness);
    EXPECT_NEAR(FacingArea(wing, Vec3::Up()), chord * span, 0.01 * chord * span);
    EXPECT_NEAR(FacingArea(wing, -Vec3::Up()), chord * span, 0.01 * chord * span);
    for (Vec3 d : {Vec3::Forward(), -Vec3::Forward()}) {
        // From the front the wing shows its greatest thickness along the span, at most 0.024. The
        // limits leave room for the outline's coarseness, from 0.0144 up.
        EXPECT_GT(FacingArea(wing, d), 0.6 * thickness * span);
        EXPECT_LT(FacingArea(wing, d), 1.0 * thickness * span);
    }
    for (Vec3 d : {Vec3::Right(), -Vec3::Right()}) {
        // From the end one sees the section itself, which tapers and fills only part of the 0.2 by
        // 0.024 rectangle: between 0.00288 and 0.00384 of its 0.0048.
        EXPECT_GT(FacingArea(wing, d), 0.6 * chord * thickness);
        EXPECT_LT(FacingArea(wing, d), 0.8 * chord * thickness);
    }
    EXPECT_NEAR(wing.bounds().extents.x, span / 2, 1e-6);
    EXPECT_NEAR(wing.bounds().extents.z, chord / 2, 1e-6);
    // The outline is sampled at separate points and may miss the thickest one, so y gets 2% of
    // slack where x and z get none.
    EXPECT_NEAR(wing.bounds().extents.y, thickness / 2, 0.02 * thickness / 2);

    // The thickest point lies ahead of mid-chord, and the round nose at +z faces forward.
    size_t top = 0;
    for (size_t i = 0; i < wing.vertices.size(); ++i)
        if (wing.vertices[i].y > wing.vertices[top].y) top = i;
    EXPECT_GT(wing.vertices[top].z, 0.0f);
    int noseVertices = 0;
    for (size_t i = 0; i < wing.vertices.size(); ++i) {
        // Cap normals run along x, so a large x component marks a cap vertex at the same place as
        // a surface vertex.
        if (wing.vertices[i].z != wing.bounds().max().z || std::abs(wing.normals[i].x) > 0.5f)
            continue;
        ++noseVertices;  // on the surface, not the tip caps
        EXPECT_NEAR(wing.normals[i].z, 1.0f, 1e-6f);
    }
    // Also proves that the loop above compared something: without a match it would pass unnoticed.
    EXPECT_EQ(noseVertices, 2);
}

TEST(MeshGenTest, CamberRaisesTheSectionWithoutChangingItsAreas) {
    const Mesh flat = MeshGen::WingSection(0.2f, 1.0f, 0.024f);
    const Mesh cambered = MeshGen::WingSection(0.2f, 1.0f, 0.024f, 0.008f);
    EXPECT_NEAR(FacingArea(cambered, Vec3::Up()), 0.2, 0.002);
    EXPECT_NEAR(FacingArea(cambered, -Vec3::Up()), 0.2, 0.002);
    // Camber lifts the upper and lower surface together, so the gap between them, and with it the
    // volume, stays the same.
    EXPECT_NEAR(Volume(cambered), Volume(flat), 1e-4 * Volume(flat));
    // The highest camber and the greatest thickness need not share one place along the chord, so
    // only 80% of the camber is demanded: 0.012 + 0.0064 = 0.0184.
    EXPECT_GT(cambered.bounds().max().y, 0.012f + 0.8f * 0.008f);
    EXPECT_GT(cambered.bounds().min().y, -0.012f);
}

TEST(MeshGenTest, ClosedShapesWindOutwardsWithMatchingNormals) {
    for (const Shape& s : ClosedShapes()) {
        SCOPED_TRACE(s.name);
        const Mesh& m = s.mesh;
        std::string why;
        // Must come first and stop the test, because the helpers below index the vertices without
        // checks.
        ASSERT_TRUE(m.Validate(&why)) << why;
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        ASSERT_GT(m.triangleCount(), 0);

        // The face vectors of a closed surface cancel out, while a missing or flipped triangle
        // leaves a remainder. The remainder is compared with the total length, so the limit suits
        // small and large shapes alike.
        double sumX = 0, sumY = 0, sumZ = 0, total = 0;
        int inward = 0, badNormals = 0;
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            Vec3 c = FaceVector(m, t);
            sumX += c.x;
            sumY += c.y;
            sumZ += c.z;
            total += c.Length();
            // Written as "not greater than zero" so that a triangle without area or with NaN
            // counts as a fault too.
            if (s.convex && !(Vec3::Dot(c, Centroid(m, t) - m.bounds().center) > 0.0f)) ++inward;
            for (int k = 0; k < 3; ++k)
                if (!(Vec3::Dot(m.normals[m.triangles[t + k]], c) > 0.0f)) ++badNormals;
        }
        EXPECT_LT(std::sqrt(sumX * sumX + sumY * sumY + sumZ * sumZ), 1e-5 * total) << "not closed";
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(badNormals, 0);
        EXPECT_GT(Volume(m), 0.0);
        // A closed mesh shadows the same area from both sides.
        for (Vec3 d : {Vec3::Right(), Vec3::Up(), Vec3::Forward(), Vec3(1, 2, 3)})
            EXPECT_NEAR(FacingArea(m, d), FacingArea(m, -d), 1e-5 * FacingArea(m, d));
        for (const Vec3& n : m.normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
    }
}

TEST(MeshGenTest, ShapesAreCentredOnTheOrigin) {
    const Mesh shapes[] = {
        MeshGen::Box({2, 0.02f, 0.3f}),  MeshGen::WingSection(0.2f, 1.0f, 0.024f),
        MeshGen::Capsule(0.1f, 1.0f, 0), MeshGen::Cylinder(0.1f, 1.0f, 2),
        MeshGen::Sphere(0.5f),           MeshGen::Plane({3, 2})};
    for (const Mesh& m : shapes)
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(m.bounds().center[axis], 0.0f, 1e-6f);
    // Each face and the centre form a pyramid: for x that is 12 * 1 / 3 = 4, twice, and y and z
    // also give 8 each, so 24.
    EXPECT_NEAR(Volume(MeshGen::Box({2, 3, 4})), 24.0, 1e-4);
    EXPECT_NEAR(MeshGen::Capsule(0.1f, 0.05f, 1).bounds().extents.y, 0.1f, 1e-6f);  // raised to 2r
}

TEST(MeshGenTest, PlaneIsOneSidedFacingUp) {
    const Mesh plane = MeshGen::Plane({3, 2});
    EXPECT_EQ(plane.triangleCount(), 2);
    EXPECT_NEAR(FacingArea(plane, Vec3::Up()), 6.0, 1e-6);
    // Exact equality is fine here: both triangles are skipped, so nothing is ever added to the
    // zero.
    EXPECT_EQ(FacingArea(plane, -Vec3::Up()), 0.0);
    EXPECT_EQ(FacingArea(plane, Vec3::Right()), 0.0);
    EXPECT_EQ(plane.bounds().extents, Vec3(1.5f, 0, 1));
    for (const Vec3& n : plane.normals) EXPECT_EQ(n, Vec3::Up());
}

TEST(MeshGenTest, BadArgumentsNeverGiveNaN) {
    // Mixes NaN, infinite, zero and negative sizes with axes outside 0..2 and segment counts at
    // both ends of int. The meshes are built while this array is filled, so a crash or endless
    // loop would show before the first check.
    struct Case {
        const char* name;
        Mesh mesh;
    } cases[] = {
        {"box NaN", MeshGen::Box({kNaN, -1, kInf})},
        {"box zero", MeshGen::Box({0, 0, 0})},
        {"wing NaN", MeshGen::WingSection(kNaN, kInf, kNaN, kNaN, 0)},
        {"wing negative", MeshGen::WingSection(-1, -1, -0.1f, -0.5f, -3)},
        {"wing zero thickness", MeshGen::WingSection(0.2f, 1, 0, 0, INT_MAX)},
        {"capsule NaN", MeshGen::Capsule(kNaN, kNaN, 7, 0)},
        {"capsule negative", MeshGen::Capsule(-1, -1, -1, INT_MIN)},
        {"cylinder NaN", MeshGen::Cylinder(kNaN, kInf, 3, 1)},
        {"cylinder zero", MeshGen::Cylinder(0, 0, 1, 0)},
        {"sphere NaN", MeshGen::Sphere(kNaN, -1)},
        {"sphere huge segments", MeshGen::Sphere(1, INT_MAX)},
        {"plane NaN", MeshGen::Plane({kNaN, -kInf})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_TRUE(c.mesh.Validate(&why)) << why;
        EXPECT_LT(c.mesh.vertices.size(), 200000u);  // segments are capped
        EXPECT_EQ(c.mesh.normals.size(), c.mesh.vertices.size());
        EXPECT_EQ(c.mesh.uvs.size(), c.mesh.vertices.size());
        // Validate rejects vertices that are not finite; normals and uvs are checked here as well,
        // because NaN easily arises there when a zero length or size is divided by.
        for (const Vec3& n : c.mesh.normals) ASSERT_TRUE(n.IsFinite());
        for (const Vec2& uv : c.mesh.uvs) ASSERT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
        EXPECT_TRUE(c.mesh.bounds().center.IsFinite() && c.mesh.bounds().extents.IsFinite());
    }
    // A flat plate is still a usable wing: its area counts once from each side.
    EXPECT_NEAR(FacingArea(MeshGen::WingSection(0.2f, 1, 0), Vec3::Up()), 0.2, 1e-6);
}

}  // namespace
}  // namespace aloft
