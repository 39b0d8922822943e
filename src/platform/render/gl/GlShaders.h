#pragma once

#include <string>

// GLSL 3.30 sources of the renderer. Each program is the common header, the atmosphere
// functions where it needs them, and its own body (see GlShaders.cpp).
namespace aloft::GlShaders {

// The sun's disc, by the cosine of the angle from its centre: nothing of it beyond the outer
// (1.5 degrees), all of it within the inner, a soft edge between.
inline constexpr float kSunDiscOuter = 0.99965f;
inline constexpr float kSunDiscInner = 0.99985f;
// The sky per pixel with the sun's disc, over the rectangle uRectMin..uRectMax of NDC.
std::string SkyVertex();
std::string SkyFragment();
// The sky without the disc from a grid of screen points in NDC (location 0), interpolated.
std::string SkyGridVertex();
std::string SkyGridFragment();
// With `terrainFromVertices`, the vertices also hand on what LitOptions::vertexFog builds read.
std::string LitVertex(bool terrainFromVertices = false);
// A build of the lit fragment shader with only one kind of surface's work in it: the software
// renderer works out both sides of every branch (a shadow lookup, the terrain's noise, the
// haze per pixel) even where no pixel takes one.
struct LitOptions {
    bool shadows = true;   // reads the shadow map
    bool terrain = false;  // the terrain palette from noise instead of the material's colour
    // The haze, the broad noise, the slope, the light and the layers' weights from the
    // vertices (the tiles' fine mesh; LitVertex(true)).
    bool vertexFog = false;
    // Terrain noise kept: 2 all; 1 no grain and no finest layer; 0 only the broad layers. The
    // left-out layers must be flat over what is drawn (see GlTerrain::FineLevel).
    int fine = 2;
    bool rockAndSnow = true;  // rock on steep ground, snow above the snow line (terrain only)
};
std::string LitFragment(const LitOptions& options = {});
std::string ShadowVertex();
std::string ShadowFragment();
std::string UnlitVertex();
std::string UnlitFragment();
std::string UiVertex();
// 0 plain colour, 1 glyph coverage in the red channel, 2 RGBA texture: one program each, so a
// plain rectangle does not pay for a texture lookup.
std::string UiFragment(int mode);

}  // namespace aloft::GlShaders
