#include "platform/render/gl/GlTerrainMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/gl/GlTerrain.h"
#include "platform/terrain/TerrainTile.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using Mesh = GlTerrainMesh;
using Vertex = GlTerrainMesh::Vertex;

class GlTerrainMeshTest : public ::testing::Test {
protected:
    // A rough generated tile of 3 x 3 chunks, 12.5 m between samples, away from the origin (or
    // with `resolution` samples a side).
    TerrainTile& RoughTile(int resolution = 97) {
        Scene& scene = f.NewScene();
        SceneNode& node = scene.CreateNode("Tile");
        node.SetPosition({-300, 20, 150});
        auto& tile = node.AddComponent<TerrainTile>();
        tile.size = {1200, 300, 1200};
        tile.resolution = resolution;
        tile.hillScale = 300;
        tile.roughness = 0.6f;
        tile.flatRadius = 0;
        tile.Build();
        return tile;
    }
    // A tile of 33 x 33 samples 1 m apart (one chunk) with these heights.
    TerrainTile& TileOf(const std::function<float(int, int)>& height) {
        Scene& scene = f.NewScene();
        auto& tile = scene.CreateNode("Tile").AddComponent<TerrainTile>();
        tile.size = {32, 100, 32};
        std::vector<float> h;
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i) h.push_back(height(i, j));
        tile.SetHeights(33, 33, std::move(h));
        return tile;
    }
    static std::vector<Vertex> VerticesOf(const TerrainTile& tile, const Mesh& mesh,
                                          const Mesh::Chunk& chunk, int step = 1) {
        std::vector<Vertex> v;
        mesh.AppendChunkVertices(tile, chunk, v, step);
        return v;
    }

    test::SceneFixture f;
};

TEST_F(GlTerrainMeshTest, ErrorsAndSkirtsOfWorkedGround) {
    // A valley along z whose floor (x = 17 m) no coarse level has a sample on: level 1 samples
    // x = 16 and 18 (1 m high, the floor 1 m under their line), level 2 x = 16 and 20 (1 and
    // 3 m: 1.5 m over the floor), level 3 x = 16 and 24 (1 and 7 m: 1.75 m). Rows run across
    // the valley, so their edges are as far off and their skirts hang 0.25 m more; the columns
    // along it are exact and keep the least skirt, 1 m. A plane is exact at every level.
    struct Case {
        std::string name;
        std::function<float(int, int)> height;
        std::array<float, 4> error, skirt;
    };
    const Case cases[] = {
        {"valley",
         [](int i, int) { return std::fabs(static_cast<float>(i) - 17.0f); },
         {0.0f, 1.0f, 1.5f, 1.75f},
         {2.0f, 2.0f, 1.0f, 1.0f}},
        {"plane",
         [](int i, int j) { return 40.0f + 0.7f * static_cast<float>(i) - 0.3f * j; },
         {0.0f, 0.0f, 0.0f, 0.0f},
         {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainTile& tile = TileOf(c.height);
        const Mesh mesh(tile);
        ASSERT_EQ(mesh.chunks().size(), 1u);
        const Mesh::Chunk& chunk = mesh.chunks()[0];
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(chunk.error[k], c.error[k], 1e-5f) << "level " << k;
            EXPECT_NEAR(chunk.skirt[k], c.skirt[k], 1e-5f) << "edge " << k;
        }
    }
}

TEST_F(GlTerrainMeshTest, EveryLevelsTrianglesStayWithinItsErrorOfTheTrueHeights) {
    // Every triangle each level draws, at its corners and inside: on the tile's own surface
    // (the height query) to within the chunk's error for that level, its corners exactly on
    // samples. Coarser levels must stray, or the test shows nothing.
    const TerrainTile& tile = RoughTile();
    const Mesh mesh(tile);
    ASSERT_EQ(mesh.chunks().size(), 9u);
    const Vec3 origin = tile.origin();
    const std::array<std::array<float, 3>, 8> weights = {{{1, 0, 0},
                                                          {0, 1, 0},
                                                          {0, 0, 1},
                                                          {1 / 3.0f, 1 / 3.0f, 1 / 3.0f},
                                                          {0.5f, 0.5f, 0},
                                                          {0, 0.5f, 0.5f},
                                                          {0.5f, 0, 0.5f},
                                                          {0.6f, 0.3f, 0.1f}}};
    float coarsest = 0.0f;
    for (const Mesh::Chunk& chunk : mesh.chunks()) {
        const std::vector<Vertex> v = VerticesOf(tile, mesh, chunk);
        const Mesh::Shape& shape = mesh.shapes()[chunk.shape];
        const size_t grid = static_cast<size_t>((shape.quadsX + 1) * (shape.quadsZ + 1));
        for (const Vertex& p : std::vector<Vertex>(v.begin(), v.begin() + grid)) {
            const Vec3 at{origin.x + p.position[0], 0, origin.z + p.position[2]};
            EXPECT_NEAR(origin.y + p.position[1], tile.SampleHeight(at), 1e-3f);
        }
        coarsest = std::max(coarsest, chunk.error[3]);
        EXPECT_LT(chunk.error[0], 1e-4f);  // the full grid is the tile's
        for (size_t level = 0; level < Mesh::kLevels; ++level) {
            float worst = 0.0f;
            for (const auto& ranges : shape.blocks) {
                const Mesh::Range r = ranges[level].quads;
                for (uint32_t t = r.first; t < r.first + r.count; t += 3) {
                    const uint16_t* tri = &mesh.indices()[t];
                    ASSERT_TRUE(tri[0] < grid && tri[1] < grid && tri[2] < grid) << "a skirt";
                    for (const auto& w : weights) {
                        float p[3] = {0, 0, 0};
                        for (int k = 0; k < 3; ++k)
                            for (int a = 0; a < 3; ++a) p[a] += w[k] * v[tri[k]].position[a];
                        const float truth =
                            tile.SampleHeight({origin.x + p[0], 0, origin.z + p[2]}) - origin.y;
                        worst = std::max(worst, std::fabs(p[1] - truth));
                    }
                }
            }
            EXPECT_LE(worst, chunk.error[level] + 1e-3f) << "level " << level;
        }
    }
    EXPECT_GT(coarsest, 3.0f);
}

TEST_F(GlTerrainMeshTest, TheCoarseCopyDrawsTheFullGridsTrianglesAtEveryCoarseLevel) {
    // The renderer draws a chunk from whichever copy it holds: at each level the coarse copy
    // draws, every block's quads and skirts must be the same corners in the same order, bit
    // for bit. 90 samples a side make chunks of 32, 32 and 25 quads (an odd, narrower last one).
    const TerrainTile& tile = RoughTile(90);
    const Mesh mesh(tile);
    ASSERT_EQ(mesh.chunks().size(), 9u);
    auto same = [](const Vertex& a, const Vertex& b) {
        return std::equal(a.position, a.position + 3, b.position) &&
               std::equal(a.normal, a.normal + 4, b.normal);
    };
    uint32_t coarseVertices = 0;
    for (const Mesh::Chunk& chunk : mesh.chunks()) {
        const std::vector<Vertex> full = VerticesOf(tile, mesh, chunk);
        const std::vector<Vertex> coarse = VerticesOf(tile, mesh, chunk, Mesh::kCoarseStep);
        const Mesh::Shape& fs = mesh.shapes()[chunk.shape];
        const Mesh::Shape& cs = mesh.shapes()[chunk.coarseShape];
        ASSERT_EQ(coarse.size(), Mesh::VertexCount(fs.quadsX, fs.quadsZ, Mesh::kCoarseStep));
        EXPECT_EQ(chunk.firstCoarseVertex, coarseVertices);
        coarseVertices += static_cast<uint32_t>(coarse.size());
        ASSERT_EQ(fs.blocks.size(), cs.blocks.size());
        for (size_t b = 0; b < fs.blocks.size(); ++b)
            for (size_t level = Mesh::kFirstCoarseLevel; level < Mesh::kLevels; ++level) {
                std::vector<Mesh::Range> fr = {fs.blocks[b][level].quads},
                                         cr = {cs.blocks[b][level].quads};
                for (size_t side = 0; side < 4; ++side) {
                    fr.push_back(fs.blocks[b][level].skirt[side]);
                    cr.push_back(cs.blocks[b][level].skirt[side]);
                }
                for (size_t r = 0; r < fr.size(); ++r) {
                    ASSERT_EQ(fr[r].count, cr[r].count) << "block " << b << " level " << level;
                    for (uint32_t t = 0; t < fr[r].count; ++t) {
                        const uint16_t fi = mesh.indices()[fr[r].first + t];
                        const uint16_t ci = mesh.indices()[cr[r].first + t];
                        ASSERT_LT(ci, coarse.size());
                        ASSERT_TRUE(same(full[fi], coarse[ci]))
                            << "block " << b << " level " << level << " range " << r;
                    }
                }
            }
        // Far fewer vertices: about a quarter of the grid, half of the skirts.
        EXPECT_LT(coarse.size() * 10, full.size() * 4);
    }
    EXPECT_EQ(mesh.coarseVertexCount(), coarseVertices);
}

TEST_F(GlTerrainMeshTest, SkirtsCloseEveryGapBetweenNeighboursAtAnyLevels) {
    // Along every shared edge, for every pair of levels: where one neighbour's edge stands
    // above the other's, its skirt reaches down to the other (no sky or far ground shows
    // through). Each edge at a level is the line through its every 2^level-th sample. The
    // neighbours are the chunks across the edges.
    const TerrainTile& tile = RoughTile();
    const Mesh mesh(tile);
    const int n = 3;  // chunks a side, numbered along z first
    ASSERT_EQ(mesh.chunks().size(), 9u);
    // Heights along one edge of a chunk (side as Chunk::skirt), top and skirt's bottom, at
    // every drawn sample of it, as drawn at `level`.
    auto edge = [&](size_t chunkIndex, int side, int level, bool bottom) {
        const Mesh::Chunk& chunk = mesh.chunks()[chunkIndex];
        const Mesh::Shape& shape = mesh.shapes()[chunk.shape];
        const std::vector<Vertex> v = VerticesOf(tile, mesh, chunk);
        const int w = shape.quadsX + 1, len = side < 2 ? shape.quadsX : shape.quadsZ;
        const size_t grid = static_cast<size_t>(w * (shape.quadsZ + 1));
        auto y = [&](int t) {
            size_t k;
            if (bottom)
                k = grid + static_cast<size_t>(side < 2 ? side * w + t
                                                        : 2 * w + (side - 2) * (len + 1) + t);
            else
                k = static_cast<size_t>(side == 0   ? t
                                        : side == 1 ? shape.quadsZ * w + t
                                        : side == 2 ? t * w
                                                    : t * w + shape.quadsX);
            return v[k].position[1];
        };
        std::vector<float> out;
        const int step = 1 << level;
        for (int t = 0; t <= len; ++t) {
            const int a = std::min(t / step * step, len), b = std::min(a + step, len);
            const float u = b == a ? 0.0f : static_cast<float>(t - a) / static_cast<float>(b - a);
            out.push_back(y(a) + u * (y(b) - y(a)));
        }
        return out;
    };
    // Each edge's skirt, over the blocks along it, is two triangles a side under every quad
    // of the edge at that level, made of that edge's samples and their lowered copies only.
    for (const Mesh::Chunk& chunk : mesh.chunks()) {
        const Mesh::Shape& shape = mesh.shapes()[chunk.shape];
        const int w = shape.quadsX + 1;
        const int grid = w * (shape.quadsZ + 1);
        for (int side = 0; side < 4; ++side) {
            const int len = side < 2 ? shape.quadsX : shape.quadsZ;
            const int first = grid + (side < 2 ? side * w : 2 * w + (side - 2) * (len + 1));
            auto onSide = [&](int k) {
                if (k >= first && k <= first + len) return true;
                if (side == 0) return k < w;
                if (side == 1) return k >= shape.quadsZ * w && k < grid;
                return k < grid && k % w == (side == 2 ? 0 : shape.quadsX);
            };
            for (int level = 0; level < Mesh::kLevels; ++level) {
                uint32_t count = 0;
                for (const auto& ranges : shape.blocks) {
                    const Mesh::Range r = ranges[static_cast<size_t>(level)].skirt[side];
                    count += r.count;
                    for (uint32_t t = r.first; t < r.first + r.count; ++t)
                        ASSERT_TRUE(onSide(mesh.indices()[t])) << "side " << side;
                }
                const int quads = (len + (1 << level) - 1) >> level;
                EXPECT_EQ(count, static_cast<uint32_t>(quads * 12)) << "side " << side;
            }
        }
    }
    int gaps = 0;
    for (int cx = 0; cx < n; ++cx)
        for (int cz = 0; cz < n; ++cz) {
            const size_t a = static_cast<size_t>(cx * n + cz);
            // The neighbour along +z shares a's last row (its first); along +x a's last column.
            std::vector<std::array<int, 3>> pairs;  // neighbour, a's side, its side
            if (cz + 1 < n) pairs.push_back({static_cast<int>(a) + 1, 1, 0});
            if (cx + 1 < n) pairs.push_back({static_cast<int>(a) + n, 3, 2});
            const std::array<int, 4> across = {
                cz > 0 ? static_cast<int>(a) - 1 : -1, cz + 1 < n ? static_cast<int>(a) + 1 : -1,
                cx > 0 ? static_cast<int>(a) - n : -1, cx + 1 < n ? static_cast<int>(a) + n : -1};
            EXPECT_EQ(mesh.chunks()[a].neighbour, across) << "chunk " << a;
            for (const auto& [b, sideA, sideB] : pairs)
                for (int la = 0; la < Mesh::kLevels; ++la)
                    for (int lb = 0; lb < Mesh::kLevels; ++lb) {
                        const std::vector<float> ya = edge(a, sideA, la, false),
                                                 ba = edge(a, sideA, la, true);
                        const std::vector<float> yb =
                                                     edge(static_cast<size_t>(b), sideB, lb, false),
                                                 bb = edge(static_cast<size_t>(b), sideB, lb, true);
                        ASSERT_EQ(ya.size(), yb.size());
                        for (size_t t = 0; t < ya.size(); ++t) {
                            if (std::fabs(ya[t] - yb[t]) > 0.5f) ++gaps;
                            const float bottom = ya[t] > yb[t] ? ba[t] : bb[t];
                            EXPECT_LE(bottom, std::min(ya[t], yb[t]))
                                << "chunks " << a << " and " << b << " at levels " << la << ", "
                                << lb << ", sample " << t;
                        }
                    }
        }
    EXPECT_GT(gaps, 0) << "no gaps opened: the terrain is too smooth to show anything";
}

TEST_F(GlTerrainMeshTest, LevelByDistanceFullNearTheCameraNeverPastTheErrorAndHeld) {
    // 10 m between samples, half a milliradian a pixel: a quad spans 32 pixels at level L from
    // 1250 * 2^L m, so level 1 from 1250 m, 2 from 2500, 3 from 5000; held a fifth of a level
    // past its range (level 1 kept down to 1250 * 2^-0.2 = 1088 m and out to 1250 * 2^1.2 =
    // 2872 m). At 6000 m a pixel is 3 m, so 6 m of error are allowed (4.8 m to step coarser);
    // at 4400 m, 4.4 (3.52).
    Mesh::Chunk smooth, rough;
    rough.error = {0.0f, 1.0f, 4.0f, 20.0f};
    struct Case {
        const char* what;
        const Mesh::Chunk& chunk;
        float nearest, metresPerPixel;
        bool orthographic;
        int previous, level;
    };
    const Case cases[] = {
        {"at the camera", smooth, 5, 0.0005f, false, -1, 0},
        {"near, on a coarse screen", smooth, 450, 0.005f, false, 3, 0},
        {"first coarse level", smooth, 1300, 0.0005f, false, -1, 1},
        {"second", smooth, 2600, 0.0005f, false, -1, 2},
        {"third", smooth, 6000, 0.0005f, false, -1, 3},
        {"no coarser than the last", smooth, 100000, 0.0005f, false, -1, 3},
        {"held coming nearer", smooth, 1150, 0.0005f, false, 1, 1},
        {"let go coming nearer", smooth, 1050, 0.0005f, false, 1, 0},
        {"held going away", smooth, 2800, 0.0005f, false, 1, 1},
        {"let go going away", smooth, 2950, 0.0005f, false, 1, 2},
        {"the error keeps it finer", rough, 6000, 0.0005f, false, -1, 2},
        {"stepping coarser needs a margin", rough, 4400, 0.0005f, false, 1, 1},
        {"staying needs none", rough, 4400, 0.0005f, false, 2, 2},
        {"a map by its scale alone", smooth, 10, 1.0f, true, -1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlTerrain::ChooseLevel(c.chunk, 10.0f, c.nearest, c.metresPerPixel,
                                         c.orthographic, c.previous),
                  c.level)
            << c.what;
}

}  // namespace
}  // namespace aloft
