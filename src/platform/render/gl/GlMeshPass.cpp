/*
 * Draws the scene's meshes and terrain tiles. Collect takes a snapshot of them as items with world
 * matrices and bounding spheres; the opaque, transparent, horizon and shadow draws then read that
 * list, so Collect has to run first, and indices from AddTransparent hold until it runs again. A
 * tile shown by its own mesh is drawn by terrain_ from its heights, while other items are drawn
 * from GPU copies kept in cache_.
 */
#include "platform/render/gl/GlMeshPass.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {

namespace {

const Color kDefaultGrey{0.72f, 0.72f, 0.72f, 1.0f};
const Color kDefaultGrass{0.30f, 0.43f, 0.17f, 1.0f};
// Snow above 85% of a tile's height range, but never on hills lower than this above its base.
constexpr float kSnowShare = 0.85f;
constexpr float kLowestSnowMetres = 350.0f;

// Inverse transpose of the upper 3x3, so normals stay normal under non-uniform scale.
void NormalMatrix(const Mat4& model, float out[9]) {
    // `out` is filled column by column: slot c * 3 + r is row r, column c, and takes row c, column
    // r of the inverse, which transposes it. A model stretched by 2 along x scales normals by 0.5
    // there.
    const Mat4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

}  // namespace

void GlMeshPass::Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                     const SceneNode& node, bool castShadows, bool receiveShadows,
                     const TerrainTile* tile) {
    // A tile's own mesh has no triangles: the tile is drawn from its heights.
    const bool tileMesh = tile && mesh && mesh == tile->mesh();
    // An empty mesh passes when it is the tile's own, because DrawItem then never asks the cache
    // for it.
    if (!mesh || (mesh->triangles.empty() && !tileMesh)) return;
    Item item;
    item.mesh = mesh;
    item.material = material;
    item.model = Mat4::TRS(node.position(), node.rotation(), node.lossyScale());
    NormalMatrix(item.model, item.normalMatrix);
    const Bounds b = mesh->bounds();
    item.center = item.model.MultiplyPoint(b.center);
    float maxScale = 0.0f;
    for (int c = 0; c < 3; ++c)
        maxScale = std::max(
            maxScale, Vec3{item.model.at(0, c), item.model.at(1, c), item.model.at(2, c)}.Length());
    // The longest column of the model matrix is its largest stretch, so the sphere holds under
    // uneven scale: extents (1, 2, 2) have length 3, and a scale of (1, 4, 1) gives radius 12.
    item.radius = b.extents.Length() * maxScale;
    item.layer = node.layer();
    item.castShadows = castShadows;
    item.receiveShadows = receiveShadows;
    item.transparent = material && material->transparent;
    if (tile) {
        item.terrain = true;
        // A renderer on a tile's node may carry a different mesh. That item keeps the terrain look
        // and snow line but leaves `tile` null, so it is drawn as a mesh.
        if (tileMesh) item.tile = tile;
        const float range = tile->maxHeight() - tile->minHeight();
        // A world height. With the node at 0 and heights 0 to 1000 m, snow starts at 850 m; with
        // heights 0 to 200 m the share gives 170, the 350 m minimum wins, and the tile has no
        // snow.
        item.snowLine =
            node.position().y + tile->minHeight() + std::max(kSnowShare * range, kLowestSnowMetres);
    }
    items_.push_back(std::move(item));
}

void GlMeshPass::Collect(const Scene& scene) {
    items_.clear();
    for (MeshRenderer* r : scene.FindComponents<MeshRenderer>()) {
        const TerrainTile* tile = r->node().GetComponent<TerrainTile>();
        // A disabled tile counts as absent: a mesh set on the renderer is then drawn as an
        // ordinary one, and a renderer without a mesh draws nothing.
        if (tile && !tile->isActiveAndEnabled()) tile = nullptr;
        std::shared_ptr<Mesh> mesh = r->mesh;
        if (!mesh && tile) mesh = tile->mesh();
        Add(mesh, r->material, r->node(), r->castShadows, r->receiveShadows, tile);
    }
    // A tile with no MeshRenderer still shows its ground.
    for (TerrainTile* t : scene.FindComponents<TerrainTile>())
        if (!t->node().GetComponent<MeshRenderer>())
            Add(t->mesh(), nullptr, t->node(), true, true, t);
}

bool GlMeshPass::Visible(const GlView& view, const Item& item) const {
    if (view.camera->Culls(item.layer, item.center, item.radius, view.position, view.forward))
        return false;
    return view.SphereVisible(item.center, item.radius);
}

// Uniforms keep their values in the program between draws, so each one here is set for every item,
// defaults included; one left out would carry over from the item before.
void GlMeshPass::SetMaterial(const GlView& view, GlProgram& lit, const Item& item) const {
    const Material* m = item.material.get();
    Color color = m ? m->color : (item.terrain ? kDefaultGrass : kDefaultGrey);
    lit.Set("uColor", color);
    // Terrain stays matt even when its material asks for smoothness.
    lit.Set("uSmoothness", m && !item.terrain ? std::clamp(m->smoothness, 0.0f, 1.0f) : 0.0f);
    lit.Set("uUnlit", m && m->unlit ? 1 : 0);
    lit.Set("uSnowLine", item.snowLine);
    lit.Set("uGrass", Vec3{color.r, color.g, color.b});
    // A shadowTexel of 0 turns received shadows off for the whole view.
    lit.Set("uReceiveShadows", item.receiveShadows && view.shadowTexel > 0.0f ? 1 : 0);
}

void GlMeshPass::DrawItem(const GlView& view, const GlLitPrograms& programs, const Item& item) {
    const GlMeshCache::GpuMesh* gpu = item.tile ? nullptr : cache_.Get(item.mesh);
    if (!gpu && !item.tile) return;
    if (item.tile) {
        // terrain_.Draw is handed the whole set of chunk programs, so the material goes into each
        // of them first.
        programs.chunks.ForEach([&](GlProgram& p) {
            p.Select();
            SetMaterial(view, p, item);
        });
        terrain_.Draw(*item.tile, view, programs.chunks, item.snowLine);
        return;
    }
    GlProgram& lit = *(item.terrain ? programs.terrainMesh : programs.mesh);
    lit.Use();
    SetMaterial(view, lit, item);
    lit.Set("uModel", item.model);
    lit.SetMatrix3("uNormalMatrix", item.normalMatrix);
    glBindVertexArray(gpu->vao);
    // The null pointer is byte offset 0 in the element buffer recorded in the vertex array.
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlMeshPass::DrawOpaque(const GlView& view, const GlLitPrograms& programs) {
    order_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.transparent || !Visible(view, item)) continue;
        // Nearest surface first, so the depth test rejects hidden pixels early; the terrain's
        // huge sphere puts it last, where it fills only what is left.
        const float d = Vec3::Distance(item.center, view.position) - item.radius;
        // With the camera inside an item's sphere the distance is negative, which sorts that item
        // ahead of those farther off.
        order_.emplace_back(item.terrain ? 1e30f : d, i);
    }
    // Pairs compare by distance and then by index, so terrain items, which share 1e30, keep the
    // order in which Collect added them.
    std::sort(order_.begin(), order_.end());
    for (auto [distance, i] : order_) DrawItem(view, programs, items_[i]);
    glBindVertexArray(0);
}

void GlMeshPass::AddTransparent(const GlView& view, int pass,
                                std::vector<GlTransparentItem>& out) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (!item.transparent || !Visible(view, item)) continue;
        // Measured to the centre, as GlEffectPass does, so that distances from both passes compare
        // within one list.
        out.push_back({Vec3::Distance(item.center, view.position), pass, i});
    }
}

void GlMeshPass::DrawTransparent(const GlView& view, const GlLitPrograms& programs, size_t index) {
    if (index < items_.size()) DrawItem(view, programs, items_[index]);
    // Unbinding keeps a later element buffer binding from being recorded in a cached mesh's vertex
    // array.
    glBindVertexArray(0);
}

// Lays one flat square centred under the camera at the height of the lowest tile origin, and
// returns that height and the square's half side. Returns nothing when no item is a tile drawn
// from its heights, when the camera culls the first such tile's layer, or when the plane has no
// GPU mesh.
std::optional<GlLevelGround> GlMeshPass::DrawHorizonGround(const GlView& view,
                                                           const GlLitPrograms& programs) {
    const Item* first = nullptr;
    float base = 0.0f;
    for (const Item& item : items_) {
        if (!item.tile) continue;
        const float y = item.tile->origin().y;
        // Origins at 0, -20 and 5 give a base of -20. The layer and colour come from the first
        // tile found, not from the lowest.
        base = first ? std::min(base, y) : y;
        if (!first) first = &item;
    }
    if (!first ||
        view.camera->Culls(first->layer, view.position, 0.0f, view.position, view.forward))
        return std::nullopt;
    // Made once and kept, so cache_ finds the same Mesh object on later calls instead of uploading
    // a new one.
    if (!groundPlane_) groundPlane_ = std::make_shared<Mesh>(MeshGen::Plane({1, 1}));
    const GlMeshCache::GpuMesh* gpu = cache_.Get(groundPlane_);
    if (!gpu) return std::nullopt;
    // At the lowest base, where the plain's collider and the height queries put the ground;
    // the tiles' outer skirts reach below it, and where a tile lies at the base its depth wins.
    const float side = 2.0f * std::min(view.camera->farClipPlane, 40000.0f);
    // The unit plane is scaled to `side`: a far clip of 10000 m gives 20000 m, reaching the clip
    // distance each way, and the 40000 m cap limits it to 80000 m.
    const Mat4 model =
        Mat4::TRS({view.position.x, base, view.position.z}, Quat::Identity(), {side, 1, side});
    // The plane is level and unrotated, so its normals stay upright under this scale and need no
    // correction.
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const Color color = first->material ? first->material->color : kDefaultGrass;
    GlProgram& lit = *programs.horizon;
    lit.Use();
    lit.Set("uModel", model);
    lit.SetMatrix3("uNormalMatrix", identity);
    lit.Set("uColor", color);
    lit.Set("uGrass", Vec3{color.r, color.g, color.b});
    lit.Set("uSmoothness", 0.0f);
    lit.Set("uUnlit", 0);
    // Far above any ground, so the plane gets no snow.
    lit.Set("uSnowLine", 1e9f);
    lit.Set("uReceiveShadows", view.shadowTexel > 0.0f ? 1 : 0);
    // Pushes the plane slightly back in depth, so that a tile at the same height wins instead of
    // flickering against it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 4.0f);
    glBindVertexArray(gpu->vao);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return GlLevelGround{base, 0.5f * side};
}

// Returns how many casters touch the light's box; with `draw` false it counts and measures without
// drawing. `reach`, if given, receives their joint extent in clip units as min x, min y, max x,
// max y.
int GlMeshPass::DrawShadowCasters(const Mat4& lightViewProjection, GlProgram& depthOnly, bool draw,
                                  float* reach) {
    int casters = 0;
    // Starts inside out, so min stays above max when there are no casters.
    if (reach) reach[0] = reach[1] = 1.0f, reach[2] = reach[3] = -1.0f;
    for (const Item& item : items_) {
        if (!item.castShadows || item.transparent || item.terrain) continue;
        // Skip what lies wholly outside the light's box (clip space is -1..1 on x and y).
        const Vec3 c = lightViewProjection.MultiplyPoint(item.center);
        // The length of the matrix's x row is how much clip x changes per metre at most: for a box
        // 200 m wide it is 0.01, and a radius of 5 m becomes 0.05. This holds for a parallel light
        // projection, where there is no perspective divide.
        const float rx =
            item.radius * Vec3{lightViewProjection.at(0, 0), lightViewProjection.at(0, 1),
                               lightViewProjection.at(0, 2)}
                              .Length();
        const float ry =
            item.radius * Vec3{lightViewProjection.at(1, 0), lightViewProjection.at(1, 1),
                               lightViewProjection.at(1, 2)}
                              .Length();
        // Depth along the light is not tested, so a caster between the light and the box still
        // counts.
        if (c.x - rx > 1.0f || c.x + rx < -1.0f || c.y - ry > 1.0f || c.y + ry < -1.0f) continue;
        const GlMeshCache::GpuMesh* gpu = cache_.Get(item.mesh);
        if (!gpu) continue;
        ++casters;
        if (reach) {
            reach[0] = std::min(reach[0], c.x - rx), reach[1] = std::min(reach[1], c.y - ry);
            reach[2] = std::max(reach[2], c.x + rx), reach[3] = std::max(reach[3], c.y + ry);
        }
        if (!draw) continue;
        // Nothing here calls Use, so the caller must have made `depthOnly` current.
        depthOnly.Set("uModel", item.model);
        glBindVertexArray(gpu->vao);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    return casters;
}

}  // namespace aloft
