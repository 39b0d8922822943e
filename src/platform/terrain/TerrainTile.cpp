/*
 * Turns a node's settings into a grid of heights, then answers height, normal and coverage queries
 * on it and makes a mesh for drawing. Loading runs Build, which checks the settings, takes 0..1
 * samples from TerrainGen or a PNG, scales them to metres and lowers the borders; SetHeights
 * supplies metres directly and must come before that. Heights are stored row by row along x,
 * relative to the node's position, which is the tile's corner of least x and z. Queries and
 * BuildMesh cut each grid cell along the same diagonal, so at full resolution the drawn surface
 * and the sampled one agree.
 */
#include "platform/terrain/TerrainTile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/terrain/Heightmap.h"
#include "platform/terrain/TerrainGen.h"

namespace aloft {

namespace {

constexpr int kMaxOctaves = 12;
// Marks a mesh as made by a tile: mesh() and BuildMesh write it into the source, and onLoad looks
// for it to tell such a mesh from one assigned by other means.
constexpr const char* kMeshSourceKey = "terrainTile";

// Sample indices a side of the drawing mesh: every step-th, and the last edge always.
std::vector<int> MeshColumns(int samples) {
    // Division rounded up, so the result never has more than kMaxMeshSide entries. If that limit
    // were 5, 11 samples would give step (10 + 3) / 4 = 3 and the columns 0, 3, 6, 9, 10; the last
    // gap may be narrower than the others.
    const int step =
        (samples - 1 + TerrainTile::kMaxMeshSide - 2) / (TerrainTile::kMaxMeshSide - 1);
    std::vector<int> cols;
    for (int i = 0; i < samples - 1; i += step) cols.push_back(i);
    cols.push_back(samples - 1);
    return cols;
}

}  // namespace

// Build comes first because mesh() makes a mesh only for a built tile. A renderer whose mesh has
// some other source keeps it.
void TerrainTile::onLoad() {
    Build();
    if (auto* renderer = node().GetComponent<MeshRenderer>()) {
        // Unset, or the mesh of the tile this node was copied from.
        if (!renderer->mesh || renderer->mesh->source.contains(kMeshSourceKey))
            renderer->mesh = mesh();
    }
}

void TerrainTile::Fail(const char* field, const std::string& message) const {
    FailLoad(field, message);
}

void TerrainTile::Validate() const {
    // The comparisons are negated so that NaN, which compares false with everything, is rejected
    // too. A size.y of 0 is allowed and gives a level tile.
    if (!size.IsFinite() || !(size.x > 0.0f) || !(size.z > 0.0f) || !(size.y >= 0.0f))
        Fail("size", "size must have x and z above 0 and y at least 0");
    if (!(edgeBlend >= 0.0f) || !std::isfinite(edgeBlend))
        Fail("edgeBlend", "edgeBlend must be a distance of at least 0");
    // The remaining fields only feed the generator, so with a heightmap their values don't matter.
    if (!heightmap.empty()) return;
    auto range = [&](const char* name, double v, double lo, double hi) {
        if (!(v >= lo && v <= hi))
            Fail(name, std::string(name) + " " + (Str() << v).str() + " is outside " +
                           (Str() << lo << ".." << hi).str());
    };
    range("resolution", resolution, 2, kMaxResolution);
    range("octaves", octaves, 1, kMaxOctaves);
    range("roughness", roughness, 0, 1);
    range("ridgeAmount", ridgeAmount, 0, 1);
    if (!(hillScale > 0.0f) || !(ridgeScale > 0.0f) || !std::isfinite(hillScale) ||
        !std::isfinite(ridgeScale))
        Fail(hillScale > 0.0f ? "ridgeScale" : "hillScale",
             "hillScale and ridgeScale must be above 0");
    if (!std::isfinite(ridgeHeading) || !std::isfinite(flatRadius) || !std::isfinite(flatBlend) ||
        !std::isfinite(flatCenter.x) || !std::isfinite(flatCenter.y))
        Fail("", "ridgeHeading, flatRadius, flatBlend and flatCenter must be finite");
}

void TerrainTile::Build() {
    // Heights already in place are kept: they are not validated, scaled or edge-blended again.
    if (built()) return;
    Validate();
    const Vec3 axisX = node().rotation() * Vec3::Right(),
               axisZ = node().rotation() * Vec3::Forward();
    // Compares directions and scale with a small tolerance, so rounding in the node's transform
    // gives no warning. Loading goes on either way, since the queries use only the node's
    // position.
    if (Vec3::Distance(axisX, Vec3::Right()) > 1e-4f ||
        Vec3::Distance(axisZ, Vec3::Forward()) > 1e-4f ||
        Vec3::Distance(node().lossyScale(), Vec3::One()) > 1e-4f)
        Log::Warning(
            Str()
            << "TerrainTile on '" << node().Path()
            << "': tiles are axis-aligned and unscaled; the node's rotation and scale are ignored");

    std::vector<float> unit;
    if (heightmap.empty()) {
        TerrainGen::Settings g;
        g.samplesX = g.samplesZ = resolution;
        // The generator's extent is a plane vector: its y is the distance along z, not a height.
        g.extent = {size.x, size.z};
        g.seed = seed;
        g.hillScale = hillScale;
        g.octaves = octaves;
        g.roughness = roughness;
        g.ridgeAmount = ridgeAmount;
        g.ridgeScale = ridgeScale;
        g.ridgeHeading = ridgeHeading;
        g.flatRadius = flatRadius;
        g.flatCenter = flatCenter;
        g.flatBlend = flatBlend;
        unit = TerrainGen::Generate(g);
        // Generate raises sample counts below 2 to 2; the lower limit in Validate keeps these
        // counts equal to the array it returns.
        samplesX_ = samplesZ_ = resolution;
    } else {
        const std::string path = (std::filesystem::path(AssetsRootFor(scene().file())) / heightmap)
                                     .lexically_normal()
                                     .string();
        Heightmap map;
        std::string why;
        if (!Heightmap::LoadPng(path, map, why))
            Fail("heightmap", "heightmap '" + heightmap + "' (" + path + "): " + why);
        if (map.eightBit)
            Log::Warning(
                Str() << "TerrainTile on '" << node().Path() << "': heightmap '" << heightmap
                      << "' has 8 bits a sample, so slopes show steps; use a 16-bit greyscale PNG");
        unit = std::move(map.values);
        samplesX_ = map.width;
        samplesZ_ = map.depth;
    }
    heights_.resize(unit.size());
    for (size_t k = 0; k < unit.size(); ++k) heights_[k] = unit[k] * size.y;
    // Must run before the minimum and maximum are taken, as it changes the heights.
    BlendEdges();
    auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
}

// Takes final heights in metres above the node: they are neither multiplied by size.y nor blended
// at the edges. The size check also guarantees that minmax_element has an element to point to.
void TerrainTile::SetHeights(int samplesX, int samplesZ, std::vector<float> metres) {
    if (built()) Fail("", "SetHeights on a tile that is already built");
    if (samplesX < 2 || samplesZ < 2 ||
        metres.size() != static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ))
        Fail("", "SetHeights needs at least 2 x 2 samples and one height for each");
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    heights_ = std::move(metres);
    auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
}

// Scales heights towards 0 at all four borders, so neighbouring tiles at the same node height meet
// without a step. With edgeBlend 100, a sample 25 m from one border has t = 0.25 and keeps about
// 0.156 of its height; 25 m from two borders it keeps the product, about 0.024.
void TerrainTile::BlendEdges() {
    if (!(edgeBlend > 0.0f) || samplesX_ < 2 || samplesZ_ < 2) return;
    const float dx = size.x / static_cast<float>(samplesX_ - 1),
                dz = size.z / static_cast<float>(samplesZ_ - 1);
    auto ramp = [this](float fromEdge) {  // smoothstep: no kink where the blend begins
        const float t = std::clamp(fromEdge / edgeBlend, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    for (int j = 0; j < samplesZ_; ++j) {
        const float z = static_cast<float>(j) * dz;
        const float rz = ramp(std::min(z, size.z - z));
        for (int i = 0; i < samplesX_; ++i) {
            const float x = static_cast<float>(i) * dx;
            heights_[static_cast<size_t>(j) * static_cast<size_t>(samplesX_) +
                     static_cast<size_t>(i)] *= rz * ramp(std::min(x, size.x - x));
        }
    }
}

Vec3 TerrainTile::origin() const {
    return node().position();
}

// Ignores p.y and includes all four borders, so a point on a shared border is covered by both
// tiles.
bool TerrainTile::Covers(Vec3 p) const {
    const Vec3 o = origin();
    return p.x >= o.x && p.x <= o.x + size.x && p.z >= o.z && p.z <= o.z + size.z;
}

// Takes metres from the tile's corner and needs a built tile, as it indexes heights_ unchecked.
// Positions outside are moved to the nearest border, where the slopes are still those of the
// border cell.
float TerrainTile::LocalHeight(float x, float z, float* slopeX, float* slopeZ) const {
    const float dx = size.x / static_cast<float>(samplesX_ - 1),
                dz = size.z / static_cast<float>(samplesZ_ - 1);
    // Written so that NaN lands on the corner instead of indexing out of range.
    const float u = (x > 0.0f ? std::min(x, size.x) : 0.0f) / dx,
                v = (z > 0.0f ? std::min(z, size.z) : 0.0f) / dz;
    // The far border belongs to the last cell. With 5 samples over 100 m, x = 100 gives u = 4, i =
    // 3 and fx = 1, so i + 1 stays inside the row.
    const int i = std::min(static_cast<int>(u), samplesX_ - 2),
              j = std::min(static_cast<int>(v), samplesZ_ - 2);
    const float fx = u - static_cast<float>(i), fz = v - static_cast<float>(j);
    const size_t row = static_cast<size_t>(j) * samplesX_ + i;
    const float h00 = heights_[row], h10 = heights_[row + 1];
    const float h01 = heights_[row + samplesX_], h11 = heights_[row + samplesX_ + 1];
    float sx, sz, h;
    // Each half is a plane, so the slopes are constant within it, and both halves agree on the
    // diagonal. With h00 = 0, h10 = 2, h01 = 4, h11 = 10 and fx = fz = 0.75, the second half gives
    // sx = 6, sz = 8 and h = 10 - 1.5 - 2 = 6.5.
    if (fx + fz <= 1.0f) {  // the triangle (i, j), (i+1, j), (i, j+1)
        sx = h10 - h00;
        sz = h01 - h00;
        h = h00 + fx * sx + fz * sz;
    } else {  // the triangle (i+1, j+1), (i, j+1), (i+1, j)
        sx = h11 - h01;
        sz = h11 - h10;
        h = h11 - (1.0f - fx) * sx - (1.0f - fz) * sz;
    }
    // Rises per cell become metres per metre here; dx and dz can differ.
    if (slopeX) *slopeX = sx / dx;
    if (slopeZ) *slopeZ = sz / dz;
    return h;
}

float TerrainTile::SampleHeight(Vec3 p) const {
    const Vec3 o = origin();
    if (!built()) return o.y;
    return o.y + LocalHeight(p.x - o.x, p.z - o.z, nullptr, nullptr);
}

Vec3 TerrainTile::SampleNormal(Vec3 p) const {
    if (!built()) return Vec3::Up();
    const Vec3 o = origin();
    float sx = 0.0f, sz = 0.0f;
    LocalHeight(p.x - o.x, p.z - o.z, &sx, &sz);
    // The upward normal of a height field is (-slopeX, 1, -slopeZ). A slope of 0.75 along x alone
    // gives (-0.6, 0.8, 0); the 1 keeps the length above zero.
    return Vec3{-sx, 1.0f, -sz}.Normalized();
}

// Makes a mesh with only a source and bounds, no vertices, and caches it so that later calls share
// one object. BuildMesh fills in the geometry, and makes a new mesh on each call.
std::shared_ptr<Mesh> TerrainTile::mesh() const {
    if (mesh_ || !built()) return mesh_;
    auto m = std::make_shared<Mesh>();
    m->source = Json{{kMeshSourceKey, node().Path()}};
    // BuildMesh's bounds: its vertices are the sampled rows and columns.
    const std::vector<int> cols = MeshColumns(samplesX_), rows = MeshColumns(samplesZ_);
    float lo = heights_[0], hi = heights_[0];
    for (int j : rows)
        for (int i : cols) {
            const float h = heights_[static_cast<size_t>(j) * samplesX_ + i];
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    // Bounds are relative to the tile's corner, like the vertices, and are passed as centre and
    // half size.
    const Vec3 low{0.0f, lo, 0.0f}, high{size.x, hi, size.z};
    m->SetBounds({(low + high) * 0.5f, (high - low) * 0.5f});
    mesh_ = std::move(m);
    return mesh_;
}

// When MeshColumns skips samples, the drawn surface is coarser than the one SampleHeight reads, so
// the two can differ between vertices.
std::shared_ptr<Mesh> TerrainTile::BuildMesh() const {
    if (!built()) return nullptr;
    auto m = std::make_shared<Mesh>();
    m->source = Json{{kMeshSourceKey, node().Path()}};
    const std::vector<int> cols = MeshColumns(samplesX_), rows = MeshColumns(samplesZ_);
    const float dx = size.x / static_cast<float>(samplesX_ - 1),
                dz = size.z / static_cast<float>(samplesZ_ - 1);
    const uint32_t w = static_cast<uint32_t>(cols.size());
    m->vertices.reserve(cols.size() * rows.size());
    m->uvs.reserve(cols.size() * rows.size());
    for (int j : rows) {
        for (int i : cols) {
            // The last sample sits exactly on the far edge, whatever the rounding of i * dx.
            const float x = i == samplesX_ - 1 ? size.x : static_cast<float>(i) * dx;
            const float z = j == samplesZ_ - 1 ? size.z : static_cast<float>(j) * dz;
            m->vertices.push_back({x, heights_[static_cast<size_t>(j) * samplesX_ + i], z});
            m->uvs.push_back({x / size.x, z / size.z});
        }
    }
    m->triangles.reserve((cols.size() - 1) * (rows.size() - 1) * 6);
    for (uint32_t r = 0; r + 1 < rows.size(); ++r) {
        for (uint32_t c = 0; c + 1 < w; ++c) {
            // Vertices were added row by row, w to a row. With w = 5, r = 1 and c = 2 the corners
            // are a = 7, b = 8, d = 12 and e = 13.
            const uint32_t a = r * w + c, b = a + 1, d = a + w, e = d + 1;  // b: +x, d: +z
            // Split along b-d like the height query; (p2 - p0) x (p1 - p0) points up.
            m->triangles.insert(m->triangles.end(), {a, b, d, e, d, b});
        }
    }
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

std::vector<TerrainTile*> TerrainTile::ActiveTilesUnder(const SceneNode& node) {
    std::vector<TerrainTile*> tiles = node.GetComponentsInChildren<TerrainTile>();
    std::erase_if(tiles, [](const TerrainTile* t) { return !t->isActiveAndEnabled(); });
    return tiles;
}

TerrainTile* TerrainTile::TileAt(const Scene& scene, Vec3 worldPosition) {
    // Where tiles overlap or share a border, the first match in the scene's order wins.
    for (TerrainTile* t : scene.FindComponents<TerrainTile>())
        if (t->isActiveAndEnabled() && t->Covers(worldPosition)) return t;
    return nullptr;
}

void TerrainTile::Reflect(Reflection<TerrainTile>& r) {
    ALOFT_FIELD(r, heightmap);
    ALOFT_FIELD(r, size);
    ALOFT_FIELD(r, resolution);
    ALOFT_FIELD(r, seed);
    ALOFT_FIELD(r, hillScale);
    ALOFT_FIELD(r, octaves);
    ALOFT_FIELD(r, roughness);
    ALOFT_FIELD(r, ridgeAmount);
    ALOFT_FIELD(r, ridgeScale);
    ALOFT_FIELD(r, ridgeHeading);
    ALOFT_FIELD(r, flatRadius);
    ALOFT_FIELD(r, flatCenter);
    ALOFT_FIELD(r, flatBlend);
    ALOFT_FIELD(r, edgeBlend);
    // These are results of Build or SetHeights. With a heightmap the sample counts come from the
    // image and can differ from resolution.
    ALOFT_STATE(r, samplesX);
    ALOFT_STATE(r, samplesZ);
    ALOFT_STATE(r, minHeight);
    ALOFT_STATE(r, maxHeight);
}

ALOFT_COMPONENT(TerrainTile)

}  // namespace aloft
