#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/Mat4.h"
#include "platform/render/gl/GlTerrain.h"
#include "platform/render/gl/GlView.h"

namespace aloft {

class GlMeshCache;
class GlProgram;
class Material;
class Mesh;
class Scene;
class SceneNode;
class TerrainTile;

// The builds of the lit shader one view draws with (GlShaders::LitOptions), their view uniforms
// set: the views with a shadow map get the shadowed builds where there are any.
struct GlLitPrograms {
    GlProgram* mesh = nullptr;         // the material's colour
    GlProgram* terrainMesh = nullptr;  // the terrain palette on a tile's own mesh, haze per pixel
    GlProgram* horizon = nullptr;      // the same without shadows
    GlTerrainPrograms chunks;          // tiles drawn from their height fields
};

// Meshes of MeshRenderers and terrain tiles: lit, opaque ones front to back, transparent ones
// handed to the renderer's far-to-near list, and the sun's shadow casters. A MeshRenderer on
// a node with a TerrainTile (or a tile without one) draws with the terrain palette: the
// material's colour is the grass, rock shows on steep slopes and snow above the snow line.
class GlMeshPass {
public:
    explicit GlMeshPass(GlMeshCache& cache) : cache_(cache) {}

    // Gathers this frame's meshes and poses (once per frame, for every camera).
    void Collect(const Scene& scene);
    void DrawOpaque(const GlView& view, const GlLitPrograms& programs);
    void AddTransparent(const GlView& view, int pass, std::vector<GlTransparentItem>& out) const;
    void DrawTransparent(const GlView& view, const GlLitPrograms& programs, size_t index);
    // Depth only, into the bound shadow map, for the casters inside the light's box.
    // Casters whose bounds reach into the light's box; with `draw` false only counts them.
    // `reach`, when given, gets the box's part (clip x and y, -1..1) that their bounds cover:
    // min x, min y, max x, max y.
    int DrawShadowCasters(const Mat4& lightViewProjection, GlProgram& depthOnly, bool draw = true,
                          float* reach = nullptr);
    // When the scene has terrain: flat ground in the grass colour out to the far clip plane,
    // just under the lowest tile, so the land runs on to the horizon beyond the tiles. Says
    // what it drew, if anything.
    std::optional<GlLevelGround> DrawHorizonGround(const GlView& view,
                                                   const GlLitPrograms& programs);
    void EndFrame() { terrain_.EndFrame(); }
    size_t itemCount() const { return items_.size(); }

private:
    struct Item {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        Mat4 model;
        float normalMatrix[9] = {};
        Vec3 center;
        float radius = 0.0f;
        int layer = 0;
        bool terrain = false;
        const TerrainTile* tile = nullptr;  // drawn from its height field, in chunks
        float snowLine = 0.0f;              // world y
        bool castShadows = true;
        bool receiveShadows = true;
        bool transparent = false;
    };
    void Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
             const SceneNode& node, bool castShadows, bool receiveShadows, const TerrainTile* tile);
    bool Visible(const GlView& view, const Item& item) const;
    void DrawItem(const GlView& view, const GlLitPrograms& programs, const Item& item);
    void SetMaterial(const GlView& view, GlProgram& lit, const Item& item) const;

    GlMeshCache& cache_;
    GlTerrain terrain_;
    std::shared_ptr<Mesh> groundPlane_;
    std::vector<Item> items_;
    std::vector<std::pair<float, size_t>> order_;
};

}  // namespace aloft
