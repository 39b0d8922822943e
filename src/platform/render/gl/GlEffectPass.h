#pragma once

#include <vector>

#include "platform/render/RibbonGeometry.h"
#include "platform/render/gl/GlView.h"

namespace aloft {

class GlDynamicBuffer;
class GlProgram;
class LineRenderer;
class ParticleSystem;
class Scene;
class TrailRenderer;

// Line renderers, trails and particle systems, built as camera-facing triangles for each
// camera and drawn blended (no depth writes) among the transparent things; debug lines on top
// of everything, unlit, 2 pixels wide. Lines, trails and particles are unlit and take the
// haze; their colour is the material's times their own.
class GlEffectPass {
public:
    static constexpr float kDebugLinePixels = 2.0f;

    void Collect(const Scene& scene);
    void AddTransparent(const GlView& view, int pass, std::vector<GlTransparentItem>& out);
    void DrawTransparent(const GlView& view, GlProgram& unlit, GlDynamicBuffer& buffer,
                         size_t index);
    void DrawDebugLines(const Scene& scene, const GlView& view, GlProgram& unlit,
                        GlDynamicBuffer& buffer);

private:
    struct Item {
        const LineRenderer* line = nullptr;
        const TrailRenderer* trail = nullptr;
        const ParticleSystem* particles = nullptr;
        Vec3 center;
        float radius = 0.0f;
        int layer = 0;
    };
    void BuildLine(const LineRenderer& line, const GlView& view);
    void BuildTrail(const TrailRenderer& trail, const GlView& view);
    void BuildParticles(const ParticleSystem& system, const GlView& view);

    std::vector<Item> items_;
    std::vector<Vec3> points_;
    std::vector<float> shares_;
    std::vector<RibbonGeometry::Vertex> vertices_;
};

}  // namespace aloft
