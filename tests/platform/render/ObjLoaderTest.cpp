/*
 * Feeds OBJ text to the parser and checks the mesh or the error that comes out. The parser negates
 * z to change from the right-handed frame of the format, so the cube tests check that faces and
 * normals still point outwards afterwards. The other tests cover index forms, polygons, skipped
 * statements and the errors, which carry the source name and, for a faulty statement, its line.
 */
#include "platform/render/ObjLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"

namespace aloft {
namespace {

// A unit cube spanning z = 1..2, faces counter-clockwise from outside in OBJ's right-handed frame.
constexpr const char* kCubePositions = R"(v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
v 0 0 2
v 1 0 2
v 1 1 2
v 0 1 2
)";
// Shares the eight corners between faces and gives no normals, so the loader has to work them out.
constexpr const char* kCubeFaces = R"(f 5 6 7 8
f 1 4 3 2
f 2 3 7 6
f 1 5 8 4
f 4 8 7 3
f 1 2 6 5
)";
constexpr const char* kCubeFacesWithNormals = R"(vn 0 0 1
vn 0 0 -1
vn 1 0 0
vn -1 0 0
vn 0 1 0
vn 0 -1 0
f 5//1 6//1 7//1 8//1
f 1//2 4//2 3//2 2//2
f 2//3 3//3 7//3 6//3
f 1//4 5//4 8//4 4//4
f 4//5 8//5 7//5 3//5
f 1//6 2//6 6//6 5//6
)";

// Points outwards for this mesh convention. Negating z already reverses the sense of rotation, so
// file order can be kept: face 5 6 7 gives (1, 1, 0) x (1, 0, 0) = (0, 0, -1), which is outwards
// for the side at z = -2.
Vec3 FaceVector(const Mesh& m, size_t t) {
    Vec3 p0 = m.vertices[m.triangles[t]], p1 = m.vertices[m.triangles[t + 1]],
         p2 = m.vertices[m.triangles[t + 2]];
    return Vec3::Cross(p2 - p0, p1 - p0);
}

double FacingArea(const Mesh& m, Vec3 d) {
    double sum = 0.0;
    for (size_t t = 0; t < m.triangles.size(); t += 3)
        sum += std::max(0.0f, Vec3::Dot(FaceVector(m, t), d));
    return 0.5 * sum;
}

void ExpectOutwardCube(const Mesh& m) {
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(m.triangleCount(), 12);
    ASSERT_TRUE(m.Validate());
    // z is negated: the cube now spans z = -2..-1.
    EXPECT_EQ(m.bounds().center, Vec3(0.5f, 0.5f, -1.5f));
    EXPECT_EQ(m.bounds().extents, Vec3(0.5f, 0.5f, 0.5f));
    // Each side is two triangles with vectors of length 1, so half their sum is 1. A missing,
    // doubled or flipped triangle would change that for at least one direction.
    for (Vec3 d : {Vec3::Right(), Vec3::Up(), Vec3::Forward(), -Vec3::Right(), -Vec3::Up(),
                   -Vec3::Forward()})
        EXPECT_NEAR(FacingArea(m, d), 1.0, 1e-6);
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        Vec3 c = FaceVector(m, t);
        Vec3 centroid = (m.vertices[m.triangles[t]] + m.vertices[m.triangles[t + 1]] +
                         m.vertices[m.triangles[t + 2]]) /
                        3.0f;
        EXPECT_GT(Vec3::Dot(c, centroid - m.bounds().center), 0.0f)
            << "triangle " << t / 3 << " points inwards";
        for (int k = 0; k < 3; ++k) EXPECT_GT(Vec3::Dot(m.normals[m.triangles[t + k]], c), 0.0f);
    }
}

TEST(ObjLoaderTest, CubeOfQuadsComesOutClosedAndOutwards) {
    Mesh plain = ParseObj(std::string(kCubePositions) + kCubeFaces, "cube.obj");
    EXPECT_EQ(plain.vertices.size(), 8u);  // shared corners, normals recalculated
    EXPECT_TRUE(plain.uvs.empty());
    ExpectOutwardCube(plain);

    Mesh withNormals = ParseObj(std::string(kCubePositions) + kCubeFacesWithNormals, "cube.obj");
    // Six faces with four corners each: a corner used with three different normals has to become
    // three vertices.
    EXPECT_EQ(withNormals.vertices.size(), 24u);  // one per (v, vn) pair
    ExpectOutwardCube(withNormals);
    EXPECT_EQ(withNormals.normals[0], Vec3(0, 0, -1));  // the +z face of the file, flipped
}

TEST(ObjLoaderTest, NegativeIndicesCountBackFromTheLatest) {
    const char* absolute = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    // The extra first vertex shifts the numbering: with four defined, -3 means number 2. It is
    // used by no face and must not reach the mesh, or the vertex lists would differ.
    const char* relative =
        "v 9 9 9\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf -3/-3 -2/-2 -1/-1\n";
    Mesh a = ParseObj(absolute, "a.obj"), r = ParseObj(relative, "r.obj");
    EXPECT_EQ(r.vertices, a.vertices);
    EXPECT_EQ(r.triangles, a.triangles);
    ASSERT_EQ(r.uvs.size(), 3u);
    EXPECT_EQ(r.uvs[1], Vec2(1, 0));
}

TEST(ObjLoaderTest, PolygonsFanAndNoiseIsSkipped) {
    // Also covers CRLF line ends, a plus sign with an exponent, a comment after data, a fourth
    // coordinate that is dropped, and a texture coordinate of one number.
    const char* text =
        "# a pentagon\r\n"
        "mtllib parts.mtl\r\n"
        "o Wing\r\ng left\r\ns off\r\nusemtl white\r\n"
        "v 0 0 0\r\nv 1 0 0\r\nv 1.5 +1e0 0   # trailing comment\r\nv 0.5 2 0\r\nv -0.5 1 0 1.0\r\n"
        "vt 0.5\r\n"
        "l 1 2\r\n"
        "f 1/1 2/1 3/1 4/1 5/1\r\n";
    Log::Capture log;
    Mesh m = ParseObj(text, "pentagon.obj");
    // Five corners give three triangles that all start at the first corner, in the order of the
    // file.
    EXPECT_EQ(m.triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(m.vertices[2], Vec3(1.5f, 1, 0));
    EXPECT_EQ(m.uvs[0], Vec2(0.5f, 0));
    // Names, groups, smoothing and materials are passed over silently; only the line element earns
    // a warning.
    EXPECT_EQ(log.count(), 1);
    EXPECT_TRUE(log.Contains("pentagon.obj: line 13: ignoring 'l'")) << log.text();
}

TEST(ObjLoaderTest, BadInputNamesTheLine) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        std::string line;
        std::string message;
    } cases[] = {
        {"v 1 2\n", "line 1", "3 coordinates"},
        {"v 0 0 0\nv 1 x 0\n", "line 2", "bad number 'x'"},
        {"v 0 0 nan\n", "line 1", "bad number 'nan'"},
        {"v 0 0 1e999\n", "line 1", "bad number"},
        {"vn 0 1\n", "line 1", "3 numbers"},
        {"vt\n", "line 1", "1 to 3 numbers"},
        {tri + "f 1 2\n", "line 4", "at least 3 vertices, got 2"},
        {tri + "f 1 2 4\n", "line 4", "vertex index 4 is out of range (3 defined so far)"},
        {tri + "f 0 1 2\n", "line 4", "vertex index 0 is out of range"},
        {tri + "f -4 1 2\n", "line 4", "vertex index -4 is out of range"},
        {tri + "f 1 2 x\n", "line 4", "bad vertex index 'x'"},
        {tri + "f 1/1 2/1 3/1\n", "line 4",
         "texture coordinate index 1 is out of range (0 defined"},
        {tri + "f 1//1 2//1 3//1\n", "line 4", "normal index 1 is out of range"},
        {tri + "f 1/ 2/ 3/\n", "line 4", "bad face vertex '1/'"},
        {tri + "f 1/1/1/1 2 3\n", "line 4", "bad face vertex"},
        {tri + "\n\nf 1// 2// 3//\n", "line 6", "bad normal index ''"},
        {tri + "f 4 1 2\nv 0 0 1\n", "line 4", "out of range"},  // only what is above counts
    };
    // Each text is parsed on its own, so no definitions carry over between cases.
    for (const Case& c : cases) {
        try {
            ParseObj(c.text, "part.obj");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.file(), "part.obj");
            EXPECT_EQ(e.jsonPath(), c.line) << c.text;
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << c.text << " gave: " << e.message();
        }
    }
}

// A text file given as a mesh is one error that says so, not a warning per word.
TEST(ObjLoaderTest, ATextFileIsOneErrorWithoutWarnings) {
    // Collects what is logged, to prove that the warnings were held back: the first skipped line
    // is quoted in the error instead.
    Log::Capture log;
    try {
        ParseObj("Notes\nthe wing is 2 m\nmass 1.2 kg\n\nTODO: check\nend\n", "notes.obj");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(e.message().find("no faces"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("is it an OBJ file?"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("line 1: ignoring 'Notes'"), std::string::npos) << e.message();
    }
    EXPECT_EQ(log.count(), 0) << log.text();
    // 3e38 still fits in a float, whose limit is about 3.4e38, so it reads as a number. Products
    // of such coordinates overflow, and the loader must throw instead of returning a mesh.
    EXPECT_THROW(ParseObj("v 3e38 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", "huge.obj"), LoadError);
}

TEST(ObjLoaderTest, FilesWithoutFacesOrMissingAreErrors) {
    // Neither a text without content nor one with vertices alone makes a mesh.
    for (const char* text : {"", "# nothing\nv 0 0 0\n"}) {
        try {
            ParseObj(text, "empty.obj");
            ADD_FAILURE() << "no error for: " << text;
        } catch (const LoadError& e) {
            EXPECT_NE(e.message().find("no faces"), std::string::npos) << e.message();
        }
    }
    try {
        LoadObj("/nonexistent/aloft/part.obj");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const LoadError& e) {
        // The error carries the path exactly as it was passed in.
        EXPECT_EQ(e.file(), "/nonexistent/aloft/part.obj");
        EXPECT_NE(e.message().find("cannot open"), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace aloft
