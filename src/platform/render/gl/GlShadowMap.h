#pragma once

#include "platform/render/gl/GlApi.h"

#include "platform/render/Mat4.h"

namespace aloft {

class GlMeshPass;
class GlProgram;
struct GlView;

// The sun's shadow map: a depth texture seen along the sun's rays, covering a square of
// kCoverMetres around the point just ahead of the main camera, and reaching far up and down
// the rays so that an aircraft high above the ground still shadows it. What lies outside the
// square is lit. Sized to what it has to show, a model aircraft a few metres from the camera and
// the things around it: a texel is 0.16 m. With no caster in the square the map is neither drawn
// nor read. Terrain only receives: its slopes are shaded by the sun's angle, and a hill's
// shadow cut off at the square's edge would look worse than none.
class GlShadowMap {
public:
    static constexpr int kSize = 1024;              // texels a side
    static constexpr float kCoverMetres = 160.0f;   // side of the square
    static constexpr float kReachMetres = 4000.0f;  // along the rays, each way

    GlShadowMap();
    ~GlShadowMap();
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    // Renders the casters for this view's camera and sun; restores the framebuffer and
    // viewport that were bound before. False, drawing nothing, when no caster is in the square.
    bool Render(const GlView& view, GlMeshPass& meshes, GlProgram& depthOnly);
    // World to shadow-map uv (x, y) and depth (z), all 0..1.
    const Mat4& shadowMatrix() const { return shadowMatrix_; }
    // The part of the map (uv: min u, min v, max u, max v) that the casters' bounds cover, and
    // a texel more: only ground whose uv falls in it can lie in a shadow, and only there is
    // the map drawn this frame (lookups outside it must take the ground as lit).
    const float* casterUv() const { return casterUv_; }
    float texel() const { return 1.0f / static_cast<float>(kSize); }
    float depthPerMetre() const { return 1.0f / (2.0f * kReachMetres); }
    void Bind(int unit) const;

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
    Mat4 shadowMatrix_;
    float casterUv_[4] = {0, 0, 0, 0};
};

}  // namespace aloft
