/*
 * Checks a terrain tile from its height field to what the renderer, the dumps and the telemetry
 * read from it. Heights come either from a heightmap image or from a generator driven by the
 * tile's fields, and are then read back as raw samples, as world heights and normals, and as a
 * mesh. Tiles made in code need their fields set before Build, since the heights are worked out
 * there. Tiles in scene text are built by the fixture's Start, which is also where their load
 * errors surface.
 */
#include "platform/terrain/TerrainTile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/loop/Telemetry.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneDump.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Fixture images come from tests/fixtures/terrain/make_fixtures.py; a scene "in" that folder
// finds them by their bare names.
const std::string kFixtureDir = std::string(ALOFT_SOURCE_DIR) + "/tests/fixtures/terrain/";
const std::string kSceneFile = kFixtureDir + "scene.json";

// The two helpers match the two ways a tile comes to life: MakeTile returns one already built,
// while LoadTile returns a scene whose tile has no heights until the test calls Start.
class TerrainTileTest : public ::testing::Test {
protected:
    // A generated tile made in code and built by hand.
    TerrainTile& MakeTile(Vec3 corner, int resolution = 5, Vec3 size = {40.0f, 30.0f, 20.0f}) {
        // The scene is made only when there is none yet, so several calls in one test put their
        // tiles side by side in the same scene and earlier references stay good.
        if (!f.engine.hasScene()) f.NewScene();
        SceneNode& n = f.scene().CreateNode("Tile" + std::to_string(f.scene().nodeCount()));
        n.SetPosition(corner);
        auto& t = n.AddComponent<TerrainTile>();
        t.size = size;
        t.resolution = resolution;
        t.flatRadius = 0.0f;
        t.Build();
        return t;
    }
    // The fields are spliced in after a comma, so they must not be empty. Passing kSceneFile as
    // the text's origin lets bare image names resolve in the fixture folder and gives load errors
    // a file to name. The corner is off the origin so that a mix-up of local and world positions
    // shows.
    Scene& LoadTile(const std::string& fields) {
        return f.LoadText(
            R"({"objects": [{"name": "Ground", "position": [100, 5, 200], "components": [
            {"type": "TerrainTile", )" +
                fields + R"(}, {"type": "MeshRenderer"}]}]})",
            kSceneFile);
    }
    test::SceneFixture f;
};

TEST_F(TerrainTileTest, HeightmapLoadsWithTheRightHeightsAndDumpsWhatItBuilt) {
    Scene& s = LoadTile(R"("heightmap": "ramp4x4.png", "size": [30, 150, 60])");
    f.Start();
    const auto& tile = *s.FindPath("Ground")->GetComponent<TerrainTile>();
    ASSERT_EQ(tile.samplesX(), 4);
    ASSERT_EQ(tile.samplesZ(), 4);
    for (int z = 0; z < 4; ++z) {
        for (int x = 0; x < 4; ++x) {
            // Samples are stored row by row from z = 0. Each step along x adds 10 m and each step
            // along z takes off 40 m: sample (1, 2) is 150 * (4 * 1 + 1) / 15 = 50 m, and the
            // highest, 150 m, is at (3, 0).
            const float expected = 150.0f * static_cast<float>(4 * (3 - z) + x) / 15.0f;
            EXPECT_NEAR(tile.heights()[static_cast<size_t>(z) * 4 + x], expected, 1e-4f);
            // Grid points sit 10 m apart along x and 20 m along z from the corner (100, 5, 200).
            const Vec3 p{100.0f + 10.0f * static_cast<float>(x), 0.0f,
                         200.0f + 20.0f * static_cast<float>(z)};
            // SampleHeight takes a world position and answers in world height, so the node's own 5
            // m come on top of the stored sample.
            EXPECT_NEAR(tile.SampleHeight(p), 5.0f + expected, 1e-4f);
        }
    }
    // The ramp is one plane: 1 m up per metre along x, 2 m down per metre along z.
    test::ExpectNear(Vec3{-1.0f, 1.0f, 2.0f}.Normalized(),
                     tile.SampleNormal({117.0f, 0.0f, 243.0f}));
    // The dump keeps the heightmap name as the scene wrote it, not the resolved path, and samplesX
    // and samplesZ report the image's 4 x 4 grid, whatever the resolution field says.
    const Json fields = DumpComponentFields(tile);
    EXPECT_EQ(fields["heightmap"], "ramp4x4.png");
    EXPECT_EQ(fields["samplesX"], 4);
    EXPECT_EQ(fields["samplesZ"], 4);
    EXPECT_NEAR(fields["minHeight"].get<float>(), 0.0f, 1e-6f);
    EXPECT_NEAR(fields["maxHeight"].get<float>(), 150.0f, 1e-4f);
    for (const char* key :
         {"size", "resolution", "seed", "hillScale", "octaves", "roughness", "ridgeAmount",
          "ridgeScale", "ridgeHeading", "flatRadius", "flatCenter", "flatBlend"})
        EXPECT_TRUE(fields.contains(key)) << key;
    // The renderer on the node was given the tile's mesh: no triangles kept (the tiles are
    // drawn from their heights), the surface's bounds, and the tile's name in dumps.
    const MeshRenderer& renderer = *s.FindPath("Ground")->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer.mesh, tile.mesh());
    EXPECT_TRUE(tile.mesh()->vertices.empty());
    EXPECT_TRUE(tile.mesh()->triangles.empty());
    // Bounds are local to the tile: half of the size 30 x 150 x 60, with no trace of the node's
    // position. They have to be right without vertices to derive them from.
    test::ExpectNear({15.0f, 75.0f, 30.0f}, tile.mesh()->bounds().center);
    test::ExpectNear({15.0f, 75.0f, 30.0f}, tile.mesh()->bounds().extents);
    EXPECT_EQ(DumpComponentFields(renderer)["mesh"], Json({{"terrainTile", "Ground"}}));
}

TEST_F(TerrainTileTest, BadHeightmapsAndFieldsAreLoadErrorsNamingTheFiles) {
    struct Case {
        std::string fields, mentions;
    };
    // The first three cases fail on the image and the rest on a field's value. Each expected text
    // is specific to its case, so an error raised for another reason does not pass.
    for (const Case& c :
         {Case{R"("heightmap": "missing.png")", "missing.png"},
          Case{R"("heightmap": "not_png.png")", "not a PNG"},
          Case{R"("heightmap": "rgb16.png")", "3 channels"},
          Case{R"("resolution": 1)", "resolution 1 is outside 2..4097"},
          Case{R"("size": [100, 10, 0])", "size"}, Case{R"("edgeBlend": -5)", "edgeBlend"}}) {
        // Loading stands outside the try on purpose: the text itself must be accepted, and the
        // error must come from Start, when the tile is built.
        LoadTile(c.fields);
        try {
            f.Start();
            ADD_FAILURE() << "no error for " << c.fields;
        } catch (const LoadError& e) {
            // The error is filed under the scene even when the image is at fault, because the
            // scene is what names the image.
            EXPECT_EQ(e.file(), kSceneFile);
            const std::string what = e.what();
            EXPECT_NE(what.find("TerrainTile on 'Ground'"), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

TEST_F(TerrainTileTest, EdgeBlendSinksTheEdgesOntoTheBaseAndLeavesTheMiddle) {
    // 41 samples over 400 m: 10 m apart; the blend reaches 100 m in from each edge.
    TerrainTile& plain = MakeTile({0, 0, 0}, 41, {400, 50, 400});
    // Not made with MakeTile, which would build before edgeBlend could be set. Both tiles keep the
    // default seed, so without the blend their heights would be identical and can be compared
    // sample by sample.
    SceneNode& n = f.scene().CreateNode("Blended");
    auto& blended = n.AddComponent<TerrainTile>();
    blended.size = plain.size;
    blended.resolution = 41;
    blended.flatRadius = 0.0f;
    blended.edgeBlend = 100.0f;
    blended.Build();
    const auto& a = plain.heights();
    const auto& b = blended.heights();
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 41; ++i) {
            const size_t k = static_cast<size_t>(j * 41 + i);
            // The nearest of the four edges decides. Sample (3, 20) gives min(3, 20, 37, 20) = 3,
            // so 30 m in and inside the blend; from 10 samples, or 100 m, the heights must be
            // untouched to the bit.
            const int fromEdge = std::min({i, j, 40 - i, 40 - j});  // in samples
            if (fromEdge == 0)
                EXPECT_EQ(b[k], 0.0f) << i << ", " << j;
            else if (fromEdge >= 10)
                EXPECT_EQ(b[k], a[k]) << i << ", " << j;
            else
                EXPECT_LE(b[k], a[k]) << i << ", " << j;
        }
    EXPECT_EQ(blended.minHeight(), 0.0f);
    // Smooth: half way into the blend, half of the height is kept (smoothstep(0.5) = 0.5).
    const size_t mid = static_cast<size_t>(20 * 41 + 5);
    // Sample (5, 20) is 50 m from the edge at x = 0 and at least 200 m from the other three, so a
    // single edge sets its blend.
    EXPECT_NEAR(b[mid], 0.5f * a[mid], 1e-4f);
}

TEST_F(TerrainTileTest, EightBitHeightmapLoadsWithAWarning) {
    // The capture has to exist before Start builds the tile, or the warning is gone by the time it
    // is looked for.
    Log::Capture log;
    Scene& s = LoadTile(R"("heightmap": "grey8.png", "size": [10, 255, 10])");
    f.Start();
    // The 8-bit range must be stretched over the full height. If 255 were read on the 16-bit
    // scale, the top would be 255 * 255 / 65535, about 1 m.
    EXPECT_NEAR(s.FindPath("Ground")->GetComponent<TerrainTile>()->maxHeight(), 255.0f, 1e-4f);
    EXPECT_TRUE(log.Contains("8 bits")) << log.text();
}

TEST_F(TerrainTileTest, HeadlessRunOfABadHeightmapExitsTwoWithOneLine) {
    HeadlessOptions o;
    o.scene = kFixtureDir + "bad_heightmap.json";
    o.frames = 1;
    o.settings = "none";
    std::ostringstream out, err;
    // There is no try here: a bad scene must come back as an exit code and a message on err, not
    // as an exception leaving RunHeadless.
    EXPECT_EQ(RunHeadless(o, out, err), 2);
    const std::string line = err.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("bad_heightmap.json"), std::string::npos) << line;
    EXPECT_NE(line.find("missing.png"), std::string::npos) << line;
}

TEST_F(TerrainTileTest, GeneratedTileIsDeterministicPerSeed) {
    TerrainTile& a = MakeTile({}, 33);
    TerrainTile& b = MakeTile({}, 33);
    EXPECT_EQ(a.heights(), b.heights());
    EXPECT_NEAR(a.maxHeight(), 30.0f, 1e-4f);  // the range is used in full
    // Built by hand because the seed, like every field, must be in place before Build. Apart from
    // the seed it matches a and b, so a difference in heights can come from nothing else.
    SceneNode& n = f.scene().CreateNode("Other");
    auto& c = n.AddComponent<TerrainTile>();
    c.size = a.size;
    c.resolution = 33;
    c.flatRadius = 0.0f;
    c.seed = 2;
    c.Build();
    EXPECT_NE(a.heights(), c.heights());

    // A copy made at run time builds its own field from the copied fields.
    f.Start();
    // Nobody calls Build on the copy; after Start it must build itself while being instantiated.
    // It stands 500 m along x, so world x 503 on the copy is the same spot as x 3 on c.
    SceneNode& copy = f.scene().Instantiate(c.node(), Vec3{500.0f, 0.0f, 0.0f}, Quat::Identity());
    const auto* copied = copy.GetComponent<TerrainTile>();
    ASSERT_TRUE(copied && copied->built());
    EXPECT_EQ(copied->heights(), c.heights());
    // Equal heights in separate storage: the copy must not lean on the memory of the tile it came
    // from.
    EXPECT_NE(copied->heights().data(), c.heights().data());
    EXPECT_FLOAT_EQ(copied->SampleHeight({500.0f + 3.0f, 0.0f, 4.0f}),
                    c.SampleHeight({3.0f, 0.0f, 4.0f}));
    // A NaN coordinate falls back to the first sample on its axis instead of becoming an index
    // outside the field.
    EXPECT_FLOAT_EQ(a.SampleHeight({NAN, 0.0f, NAN}), a.heights()[0]);
}

TEST_F(TerrainTileTest, HeightFollowsBothTrianglesOfAQuadAndClampsOutside) {
    const Vec3 corner{-50.0f, 3.0f, 70.0f};
    const TerrainTile& t = MakeTile(corner);  // 5 x 5 samples, 10 m along x, 5 m along z
    auto h = [&](int i, int j) { return t.heights()[static_cast<size_t>(j) * 5 + i]; };
    // Takes offsets from the tile's corner. The height of 1000 passed in must have no effect on
    // the answer.
    auto at = [&](float x, float z) {
        return t.SampleHeight({corner.x + x, 1000.0f, corner.z + z});
    };
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(at(10.0f * i, 5.0f * j), corner.y + h(i, j));

    // Quad (1, 2): corners a (1,2), b (2,2), c (1,3), d (2,3); the split runs from b to c.
    const float a = h(1, 2), b = h(2, 2), c = h(1, 3), d = h(2, 3);
    // With a + d = b + c the four corners lie in one plane and either split gives the same
    // surface, so the checks below could not tell the right diagonal from the wrong one. At offset
    // (13, 11) fx + fz is 0.3 + 0.2, below 1 and on a's side; at (18, 14) it is 1.6, on d's side.
    ASSERT_GT(std::fabs(a + d - b - c), 0.01f) << "pick a quad that is not planar";
    // Near a: triangle a-b-c, h = a + fx (b - a) + fz (c - a).
    EXPECT_NEAR(at(10.0f + 3.0f, 10.0f + 1.0f), corner.y + a + 0.3f * (b - a) + 0.2f * (c - a),
                1e-4f);
    // Near d: triangle d-c-b, h = d + (1 - fx) (c - d) + (1 - fz) (b - d).
    EXPECT_NEAR(at(10.0f + 8.0f, 10.0f + 4.0f), corner.y + d + 0.2f * (c - d) + 0.2f * (b - d),
                1e-4f);
    // On the diagonal both triangles agree: halfway between b and c.
    EXPECT_NEAR(at(15.0f, 12.5f), corner.y + 0.5f * (b + c), 1e-4f);

    // Outside: the nearest edge point.
    EXPECT_FLOAT_EQ(at(-30.0f, 5.0f), at(0.0f, 5.0f));
    EXPECT_FLOAT_EQ(at(25.0f, 99.0f), at(25.0f, 20.0f));
    // Each axis is clamped on its own: (500, -4) becomes (40, 0), which is corner sample (4, 0).
    EXPECT_FLOAT_EQ(at(500.0f, -4.0f), corner.y + h(4, 0));
    EXPECT_FLOAT_EQ(at(-1.0f, 21.0f), corner.y + h(0, 4));
}

TEST_F(TerrainTileTest, NormalsAreUnitUpFacingAndFollowTheSlope) {
    const Vec3 corner{10.0f, 0.0f, 10.0f};
    const TerrainTile& t = MakeTile(corner, 9);  // cells 5 m along x, 2.5 m along z
    auto ground = [&](float x, float z) { return Vec3{x, t.SampleHeight({x, 0.0f, z}), z}; };
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            // This f is a fraction of a cell and hides the fixture of the same name inside the
            // loop.
            for (float f : {1.0f / 3.0f, 2.0f / 3.0f}) {  // the centroids of the two triangles
                const float x = corner.x + 5.0f * (static_cast<float>(i) + f),
                            z = corner.z + 2.5f * (static_cast<float>(j) + f);
                const Vec3 n = t.SampleNormal({x, 0.0f, z});
                EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
                EXPECT_GT(n.y, 0.0f);
                const Vec3 here = ground(x, z);
                // A step along the surface must be at right angles to the normal. The 0.05 m step
                // is 0.01 of a cell along x and 0.02 along z, so it stays in the centroid's
                // triangle, where the surface is flat.
                EXPECT_NEAR(Vec3::Dot(ground(x + 0.05f, z) - here, n), 0.0f, 1e-4f);
                EXPECT_NEAR(Vec3::Dot(ground(x, z + 0.05f) - here, n), 0.0f, 1e-4f);
            }
        }
    }
    for (Vec3 outside : {Vec3{-100.0f, 0.0f, 15.0f}, Vec3{25.0f, 0.0f, 900.0f}}) {
        const Vec3 n = t.SampleNormal(outside);
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        EXPECT_GT(n.y, 0.0f);
    }
}

TEST_F(TerrainTileTest, ListsActiveTilesInOrderAndFindsTheTileAtAPoint) {
    Scene& s = f.NewScene();
    SceneNode& container = s.CreateNode("Terrain");
    auto tileAt = [&](const char* name, Vec3 corner, SceneNode* parent) -> TerrainTile& {
        SceneNode& n = s.CreateNode(name, parent);
        n.SetPosition(corner);
        auto& t = n.AddComponent<TerrainTile>();
        t.size = {100.0f, 10.0f, 100.0f};
        t.resolution = 3;
        t.Build();
        return t;
    };
    TerrainTile& first = tileAt("A", {0.0f, 0.0f, 0.0f}, &container);
    TerrainTile& hidden = tileAt("B", {100.0f, 0.0f, 0.0f}, &container);
    TerrainTile& off = tileAt("C", {100.0f, 0.0f, 0.0f}, &container);
    // Parented to A's node, so the search has to go on below a node that already holds a tile. A
    // is at the origin, so D's position reads the same locally and in the world.
    TerrainTile& nested = tileAt("D", {100.0f, 0.0f, 0.0f}, container.child(0));
    TerrainTile& outside = tileAt("E", {0.0f, 0.0f, 100.0f}, nullptr);
    // B, C and D cover the same square. Switching off B's node and C's component leaves D as the
    // only right answer there, and B and C come earlier in the scene, so a missed check would
    // return one of them.
    hidden.node().SetActive(false);
    off.SetEnabled(false);

    EXPECT_EQ(TerrainTile::ActiveTilesUnder(container),
              (std::vector<TerrainTile*>{&first, &nested}));
    // The node handed in counts too, not just its descendants.
    EXPECT_EQ(TerrainTile::ActiveTilesUnder(outside.node()), (std::vector<TerrainTile*>{&outside}));
    EXPECT_EQ(TerrainTile::TileAt(s, {50.0f, 0.0f, 50.0f}), &first);
    EXPECT_EQ(TerrainTile::TileAt(s, {100.0f, 0.0f, 0.0f}), &first);  // shared edge: scene order
    EXPECT_EQ(TerrainTile::TileAt(s, {150.0f, 0.0f, 50.0f}), &nested);
    EXPECT_EQ(TerrainTile::TileAt(s, {50.0f, 0.0f, 150.0f}), &outside);
    EXPECT_EQ(TerrainTile::TileAt(s, {150.0f, 0.0f, 150.0f}), nullptr);

    // Telemetry's height above ground reads the tile under the node.
    SceneNode& probe = s.CreateNode("Probe");
    probe.SetPosition({150.0f, 80.0f, 50.0f});
    EXPECT_FLOAT_EQ(Telemetry::Measure(s, probe, nullptr).heightAboveGround,
                    80.0f - nested.SampleHeight({150.0f, 0.0f, 50.0f}));
    probe.SetPosition({150.0f, 80.0f, 150.0f});  // off every tile: height above y = 0
    EXPECT_FLOAT_EQ(Telemetry::Measure(s, probe, nullptr).heightAboveGround, 80.0f);
}

TEST_F(TerrainTileTest, MeshFacesUpMatchesTheSamplesAndStaysSmallForBigTiles) {
    struct Case {
        int resolution, side;
    };
    // The grid follows the resolution at 9 and 257 but is thinned at 600. Taking every third
    // sample, 0 to 597, gives 200 per side, and the far edge at 599 makes 201.
    for (const Case& c : {Case{9, 9}, Case{257, 257}, Case{600, 201}}) {
        const TerrainTile& t = MakeTile({}, c.resolution, {300.0f, 50.0f, 200.0f});
        // BuildMesh makes the full triangles on request; the mesh kept by the tile has none.
        const std::shared_ptr<Mesh> m = t.BuildMesh();
        ASSERT_TRUE(m);
        std::string why;
        EXPECT_TRUE(m->Validate(&why)) << why;
        ASSERT_EQ(m->vertices.size(), static_cast<size_t>(c.side) * c.side) << c.resolution;
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uvs.size(), m->vertices.size());
        EXPECT_EQ(m->triangleCount(), 2 * (c.side - 1) * (c.side - 1));
        for (size_t k = 0; k + 2 < m->triangles.size(); k += 3) {
            const Vec3 p0 = m->vertices[m->triangles[k]], p1 = m->vertices[m->triangles[k + 1]],
                       p2 = m->vertices[m->triangles[k + 2]];
            // Fixes the winding: a triangle that goes from p0 along +x and then to +z gives (0, 0,
            // 1) x (1, 0, 0) = (0, 1, 0), which is up. Swapping two indices would turn it face
            // down.
            ASSERT_GT(Vec3::Cross(p2 - p0, p1 - p0).y, 0.0f) << "triangle " << k / 3;
        }
        for (const Vec3& n : m->normals) ASSERT_GT(n.y, 0.0f);
        // Vertices lie on the height field, the far corner included.
        for (size_t k = 0; k < m->vertices.size(); k += 97) {
            // The stride of 97 shares no factor with 257 or 201, so the picks drift across the
            // columns. The 9 x 9 mesh has 81 vertices and gets only its first one checked here.
            const Vec3 v = m->vertices[k];
            EXPECT_NEAR(v.y, t.SampleHeight(v), 1e-3f) << k;
        }
        test::ExpectNear({300.0f, t.heights().back(), 200.0f}, m->vertices.back());
        // The kept mesh stands for this one: the same bounds, to the bit.
        EXPECT_EQ(t.mesh()->bounds().center, m->bounds().center) << c.resolution;
        EXPECT_EQ(t.mesh()->bounds().extents, m->bounds().extents) << c.resolution;
        EXPECT_EQ(m->uvs.back().x, 1.0f);
        EXPECT_EQ(m->uvs.back().y, 1.0f);
    }
}

}  // namespace
}  // namespace aloft
