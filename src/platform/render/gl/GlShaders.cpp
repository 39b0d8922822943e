/*
 * Puts together complete GLSL sources from pieces of text: the version line, then the #defines
 * that choose a build, then shared functions, then one program's body. That order matters, since
 * GLSL wants the version first and a macro or function before its use. The sky, the haze on meshes
 * and the haze on ribbons all call the same SkyColor, so a change to it shifts them together.
 * Vertex outputs and fragment inputs meet by name and type, so a change to one half of a pair has
 * to be made in the other. Each call builds a new string; compiling is left to the caller.
 */
#include "platform/render/gl/GlShaders.h"

namespace aloft::GlShaders {

namespace {

// GLSL allows only white space and comments before #version, so each builder starts with this. The
// line break matters too, as the directive runs to the end of its line.
const char* const kVersion = "#version 330 core\n";

// Sky and haze shared by every world shader, so that far terrain melts into the horizon
// exactly. uSunDir points towards the sun; uFogDensity is 3 / visibility (95% hidden there).
const char* const kAtmosphere = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform float uFogDensity;
uniform vec3 uCameraPos;

// Every direction: the gradient from the horizon to the zenith above, a darker haze over the
// distant land below, and the glow around the sun.
vec3 SkyColor(vec3 dir) {
    vec3 sky = mix(uHorizon, uZenith, 1.0 - exp(-max(dir.y, 0.0) * 4.0));
    vec3 land = uHorizon * vec3(0.78, 0.84, 0.86);
    sky = mix(sky, land, smoothstep(0.0, 0.3, -dir.y));
    float toSun = max(dot(dir, uSunDir), 0.0);
    // The glow is nothing (below 0.001) further than 60 degrees from the sun.
    // Powers by squaring: pow is a logarithm and an exponential, dear on the software renderer,
    // which works this out for every sky pixel whatever the branch.
    if (toSun > 0.5) {
        float p2 = toSun * toSun, p4 = p2 * p2, p8 = p4 * p4, p32 = p8 * p8 * p8 * p8;
        sky += uSunColor * (0.16 * p8 + 0.22 * p32 * p32 * p32);
    }
    return sky;
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
    vec3 d = worldPos - uCameraPos;
    float dist = length(d);
    float amount = 1.0 - exp(-uFogDensity * dist);
    return mix(color, SkyColor(d / max(dist, 1e-4)), amount);
}
)";

// Value noise, and what the terrain's palette takes from the distance and the normal: the lit
// shaders work these out per pixel, or per vertex on the tiles' fine mesh.
const char* const kTerrainCommon = R"(
// The hash at a lattice corner, from fract(corner * (123.34, 456.21)).
float Hash(vec2 q) {
    q += dot(q, q + 45.32);
    return fract(q.x * q.y);
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    // The four corners share two x and two y terms of the hash: worked out once each (the
    // software renderer pays for every operation in every pixel).
    vec2 lo = fract(i * vec2(123.34, 456.21));
    vec2 hi = fract((i + 1.0) * vec2(123.34, 456.21));
    float a = Hash(lo), b = Hash(vec2(hi.x, lo.y));
    float c = Hash(vec2(lo.x, hi.y)), d = Hash(hi);
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// How much of noise layers of these frequencies shows where a pixel is `pixel` metres wide:
// all from 10 pixels a wavelength, nothing from 5, where they would only shimmer.
vec3 LayerKeep(float pixel, vec3 frequency) {
    return 1.0 - smoothstep(0.1, 0.2, pixel * frequency);
}

// The fine grain's weight at distance d: it shows near the camera only.
float GrainNear(float d) {
    return 1.0 - smoothstep(25.0, 140.0, d);
}

// The sky's light, less from below: darker and warmer on faces turned down.
vec3 SkyAmbient(vec3 ambient, float normalY) {
    return mix(ambient * vec3(0.55, 0.52, 0.45), ambient, normalY * 0.5 + 0.5);
}
)";

// SkyColor at the corners of a grid of screen cells, in between interpolated: the gradient is
// smooth enough that the difference stays within a level or two of 255 (GlSky lays it out).
const char* const kSkyGridVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
out vec3 vColor;
void main() {
    vec4 n = uInvViewProj * vec4(aPos, -1.0, 1.0);
    vec4 f = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vColor = SkyColor(normalize(f.xyz / f.w - n.xyz / n.w));
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// The colour was settled at the grid's corners, so this half needs none of the atmosphere's
// functions or uniforms.
const char* const kSkyGridFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The sky worked out per pixel, with the sun's disc, over a rectangle of the screen (NDC).
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec2 uRectMin;
uniform vec2 uRectMax;
out vec3 vNear;
out vec3 vFar;
void main() {
    // A strip of two triangles.
    vec2 ndc = vec2((gl_VertexID & 1) == 1 ? uRectMax.x : uRectMin.x,
                    gl_VertexID >= 2 ? uRectMax.y : uRectMin.y);
    vec4 n = uInvViewProj * vec4(ndc, -1.0, 1.0);
    vec4 f = uInvViewProj * vec4(ndc, 1.0, 1.0);
    vNear = n.xyz / n.w;
    vFar = f.xyz / f.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// The near and far points are interpolated and only their difference is normalised, per pixel,
// which gives the exact view ray for perspective and orthographic cameras alike. The cosine grows
// towards the sun's centre, so the outer figure is the lower edge of the smoothstep: 0.99965 gives
// no disc, 0.99975 half and 0.99985 all of it. uSunDir has to be of unit length for these figures
// to hold.
const char* const kSkyFragment = R"(
in vec3 vNear;
in vec3 vFar;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar - vNear);
    vec3 color = SkyColor(dir);
    float toSun = dot(dir, uSunDir);
    color = mix(color, vec3(1.0, 0.98, 0.92), smoothstep(SUN_DISC_OUTER, SUN_DISC_INNER, toSun));
    fragColor = vec4(color, 1.0);
}
)";

// Haze is worked out here in both builds, but only VERTEX_FOG fragments read it. With uFogDensity
// 0.001 a vertex 1000 m away gets 1 - exp(-1), about 0.63 haze. For the terrain, a pixel 0.25 m
// wide gives the 0.61 layer 0.25 * 0.61 = 0.15, about half way through LayerKeep's fade, while the
// 0.35 layer gives 0.09 and still shows in full. uAmbient and uPixelMetres are declared in the
// fragment shader as well, and one program has one value for both, so their types must agree.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
out vec4 vFog;  // the haze's colour and amount at this vertex
#ifdef TERRAIN_VERTEX
// What is smooth at the fine mesh's spacing, worked out per vertex instead of per pixel: the
// broad noise layer (250 m), the slope, the sun on the slope, the grain's weight near the
// camera, how much of each finer layer still shows at this distance, and the ambient light.
uniform vec3 uAmbient;
uniform vec2 uPixelMetres;
out vec4 vTerrain;  // broad, slope, n . l, near
out vec3 vKeep;     // layers of 0.13, 0.35 and 0.61 a metre
out vec3 vAmbient;
#endif
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vShadow = uShadowMatrix * world;
    vec3 d = world.xyz - uCameraPos;
    float dist = length(d);
    vFog = vec4(SkyColor(d / max(dist, 1e-4)), 1.0 - exp(-uFogDensity * dist));
#ifdef TERRAIN_VERTEX
    vec3 n = normalize(vNormal);
    float pixel = uPixelMetres.x * dist + uPixelMetres.y;
    vTerrain = vec4(Noise(world.xz * 0.004), 1.0 - n.y, max(dot(n, uSunDir), 0.0), GrainNear(dist));
    vKeep = LayerKeep(pixel, vec3(0.13, 0.35, 0.61));
    vAmbient = SkyAmbient(uAmbient, n.y);
#endif
    gl_Position = uViewProj * world;
}
)";

// The weights in v add up to 1 and a missing layer counts as its mean, 0.5, so v stays in 0..1 and
// a layer can fade without shifting the overall tone. Slope is 1 - n.y: 0.25 is about 41 degrees,
// 0.32 about 47. v moves the snow line by up to 25 m either way: with the line at 1000 m and v at
// 0.7, ground at 990 m is half snow. The shadow bias runs from 0.04 m facing the sun to 0.29 m at
// grazing light, turned into map depth by uShadowDepthPerMetre.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
in vec4 vFog;
#ifdef VERTEX_FOG
in vec4 vTerrain;
in vec3 vKeep;
in vec3 vAmbient;
#endif
uniform vec4 uColor;
uniform float uSmoothness;
uniform int uUnlit;
uniform float uSnowLine;
uniform vec3 uGrass;
uniform vec3 uAmbient;
uniform int uReceiveShadows;
uniform vec2 uPixelMetres;  // a pixel's size at distance d: x * d + y (perspective x, orthographic y)
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowDepthPerMetre;
uniform vec4 uShadowValid;  // the map's part drawn this frame (u, v min, then max); lit outside
out vec4 fragColor;

// A noise layer faded to its mean (0.5) by `keep` (LayerKeep): far away it would only shimmer,
// and the far ground, most of the picture, skips its cost.
float Kept(vec2 xz, float frequency, float keep) {
    // An if, not ?:, which would work out both sides.
    float layer = 0.5;
    if (keep > 0.0) layer = mix(0.5, Noise(xz * frequency), keep);
    return layer;
}
float Layer(vec2 xz, float frequency, float d) {
    return Kept(xz, frequency, LayerKeep(uPixelMetres.x * d + uPixelMetres.y, vec3(frequency)).x);
}

// Grass (uGrass, varied by noise) on gentle ground, banded rock where it is steep, snow above
// the snow line; fine grain near the camera only, where it does not shimmer.
vec3 TerrainAlbedo(vec3 p, vec3 n) {
#ifdef VERTEX_FOG
    float broad = vTerrain.x, slope = vTerrain.y, near = vTerrain.w;
#define LAYER(frequency, which) Kept(p.xz, frequency, vKeep.which)
#else
    float slope = 1.0 - n.y;
    float broad = Noise(p.xz * 0.004);
    float d = distance(p, uCameraPos);
    float near = GrainNear(d);
#define LAYER(frequency, which) Layer(p.xz, frequency, d)
#endif
    // FINE leaves out the layers that are flat (0.5, or no grain) over the whole draw.
#if FINE >= 1
    float coarse = LAYER(0.13, x), rockFine = LAYER(0.35, y);
#else
    float coarse = 0.5, rockFine = 0.5;
#endif
#if FINE >= 2
    float fine = LAYER(0.61, z);
    float grain = (Noise(p.xz * 2.7) - 0.5) * 0.22 * near;
#else
    float fine = 0.5, grain = 0.0;
#endif
    float v = Noise(p.xz * 0.021) * 0.55 + coarse * 0.3 + fine * 0.15;
    vec3 dry = uGrass * vec3(1.45, 1.2, 0.9);
    vec3 grass = mix(uGrass * (0.8 + 0.35 * v), dry, clamp((broad - 0.45) * 1.6 + (v - 0.5) * 0.5, 0.0, 1.0));
    grass *= 1.0 - 0.35 * smoothstep(0.08, 0.3, slope) + grain;
    float rocky = smoothstep(0.25, 0.32, slope + (v - 0.5) * 0.16);
    vec3 c = grass;
#ifdef ROCK_AND_SNOW  // left out of the builds for gentle ground below the snow
    if (rocky > 0.0) {
        float strata = sin(p.y * 0.45 + Noise(p.xz * 0.03) * 7.0) * 0.5 + 0.5;
        float r = Noise(p.xz * 0.09 + p.y * 0.07) * 0.6 + rockFine * 0.2 + strata * 0.2;
        vec3 rock = mix(vec3(0.30, 0.28, 0.26), vec3(0.58, 0.55, 0.50), r) * (1.0 + grain);
        c = mix(grass, rock, rocky);
    }
    float snow = smoothstep(uSnowLine - 12.0, uSnowLine + 12.0, p.y + (v - 0.5) * 50.0);
    snow *= 1.0 - smoothstep(0.42, 0.6, slope);
    c = mix(c, vec3(0.92, 0.94, 0.97), snow);
#endif
    return c;
}

// 1 lit .. 0 in shadow; fades out towards the edge of the map's box.
float Shadow(float ndl) {
    if (uReceiveShadows == 0 || uShadowTexel <= 0.0) return 1.0;
    vec3 s = vShadow.xyz / vShadow.w;
    float edge = max(abs(s.x - 0.5), abs(s.y - 0.5)) * 2.0;
    if (edge >= 1.0 || s.z >= 1.0) return 1.0;
    if (any(lessThan(s.xy, uShadowValid.xy)) || any(greaterThan(s.xy, uShadowValid.zw))) return 1.0;
    float bias = (0.04 + 0.25 * (1.0 - ndl)) * uShadowDepthPerMetre;
    // One bilinear comparison: a 2 x 2 texel edge. Four a texel apart looked softer but cost the
    // software renderer a quarter of the frame.
    float lit = texture(uShadowMap, vec3(s.xy, s.z - bias));
    return mix(lit, 1.0, smoothstep(0.75, 1.0, edge));
}

void main() {
#ifdef VERTEX_FOG  // the tiles' fine mesh: light and slope from the vertices
    vec3 n = vec3(0.0, 1.0, 0.0);  // unused
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
#ifdef TERRAIN
    vec3 albedo = TerrainAlbedo(vWorld, n);
#else
    vec3 albedo = uColor.rgb;
#endif
    vec3 color = albedo;
    if (uUnlit == 0) {
#ifdef VERTEX_FOG
        float ndl = vTerrain.z;
        vec3 ambient = vAmbient;
#else
        float ndl = max(dot(n, uSunDir), 0.0);
        vec3 ambient = SkyAmbient(uAmbient, n.y);
#endif
        float shadow = 1.0;
#ifdef SHADOWS
        if (ndl > 0.0) shadow = Shadow(ndl);
#endif
        float highlight = 0.0;
#ifndef TERRAIN  // the ground is matt
        if (uSmoothness > 0.0) {
            vec3 toEye = normalize(uCameraPos - vWorld);
            vec3 h = normalize(uSunDir + toEye);
            float shininess = exp2(2.0 + 9.0 * uSmoothness);
            highlight = uSmoothness * 0.6 * pow(max(dot(n, h), 0.0), shininess) * step(0.0, dot(n, uSunDir));
        }
#endif
        color = albedo * (ambient + uSunColor * ndl * shadow) + uSunColor * highlight * shadow;
    }
#ifdef VERTEX_FOG  // the terrain's fine mesh: the haze as its vertices found it
    color = mix(color, vFog.rgb, vFog.a);
#else
    color = ApplyFog(color, vWorld);
#endif
    fragColor = vec4(color, uColor.a);
}
)";

// Here uViewProj is the light's matrix, set by GlShadowMap::Render, not the camera's. Position
// sits at location 0 as in the lit shader, so a mesh's vertex layout serves both.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// Nothing to output: the shadow framebuffer has no colour buffer, and the depth is written without
// the shader's help.
const char* const kShadowFragment = R"(
void main() {}
)";

// Ribbons, particles and debug lines: positions already in the world, colour per vertex.
const char* const kUnlitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A ribbon fades over the outer 15% of its width on each side: at vUv.y = 0.075 edge is 0.15 and
// alpha is halved, from 0.15 on it is full. A sprite is full out to 0.45 of its radius and gone at
// 1, so the quad's corners, at 1.41, vanish. Alpha of 0.003 is less than one level of 255, so
// dropping such pixels does not show. Haze changes the colour only, never the alpha.
const char* const kUnlitFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform int uShape;  // 0 ribbon with soft long edges, 1 round soft sprite, 2 plain
uniform int uFog;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (uShape == 0) {
        float edge = 1.0 - abs(vUv.y * 2.0 - 1.0);
        a *= smoothstep(0.0, 0.3, edge);
    } else if (uShape == 1) {
        float r = length(vUv * 2.0 - 1.0);
        a *= 1.0 - smoothstep(0.45, 1.0, r);
    }
    if (a <= 0.003) discard;
    vec3 color = uFog == 1 ? ApplyFog(vColor.rgb, vWorld) : vColor.rgb;
    fragColor = vec4(color, a);
}
)";

// Positions are in pixels with y up from the bottom edge: on a 1920 x 1080 screen (960, 270)
// becomes (0, -0.5). A flat colour comes from a single vertex of each triangle, the last by
// default, so the vertices of one graphic must all carry the same colour.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec4 vColor;  // one colour a graphic: nothing to interpolate per pixel
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 1 scales only the alpha: a colour of alpha 0.8 under coverage 0.5 comes out at 0.4 with its
// red, green and blue unchanged. Mode 2 tints all four channels of the image. Mode 0 never reads
// uTexture, so a driver may drop that uniform from the program.
const char* const kUiFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if MODE == 1
    c.a *= texture(uTexture, vUv).r;
#elif MODE == 2
    c *= texture(uTexture, vUv);
#endif
#if MODE != 0  // plain rectangles this would discard are left out before they are drawn
    if (c.a <= 0.002) discard;
#endif
    fragColor = c;
}
)";

// For bodies that call SkyColor or ApplyFog; the program then has the sun, sky and haze uniforms
// to be set.
std::string WithAtmosphere(const char* body) {
    return std::string(kVersion) + kAtmosphere + body;
}
std::string Plain(const char* body) {
    return std::string(kVersion) + body;
}

}  // namespace

// Expects four vertices drawn as a strip, with no attributes. They lie at depth 1, the far plane,
// so a GL_LESS test would reject them against a depth buffer cleared to 1; GL_LEQUAL lets them
// through.
std::string SkyVertex() {
    return Plain(kSkyVertex);
}
// std::to_string writes six decimals, 0.999850 and 0.999650, enough for these figures and with the
// point that makes them floats in GLSL. A figure with more decimals would be rounded here, and the
// disc would no longer quite match the constant.
std::string SkyFragment() {
    // The same figures bound the rectangle that GlSky draws this in.
    return std::string(kVersion) + "#define SUN_DISC_INNER " + std::to_string(kSunDiscInner) +
           "\n#define SUN_DISC_OUTER " + std::to_string(kSunDiscOuter) + "\n" + kAtmosphere +
           kSkyFragment;
}
// The atmosphere goes into the vertex half, since SkyColor runs once per corner.
std::string SkyGridVertex() {
    return WithAtmosphere(kSkyGridVertex);
}
std::string SkyGridFragment() {
    return Plain(kSkyGridFragment);
}
// Both builds call SkyColor for the haze; only TERRAIN_VERTEX also calls the noise and layer
// functions. Its extra outputs go unread if the fragment shader is built without vertexFog.
std::string LitVertex(bool terrainFromVertices) {
    return std::string(kVersion) + (terrainFromVertices ? "#define TERRAIN_VERTEX\n" : "") +
           kAtmosphere + kTerrainCommon + kLitVertex;
}
std::string LitFragment(const LitOptions& o) {
    // FINE is defined even at 0, because GLSL does not take an undefined name in #if as zero. At 0
    // only the 0.021 layer still varies v, which then stays within 0.225 to 0.775.
    std::string defines = "#define FINE " + std::to_string(o.fine) + "\n";
    // Without this the shadow factor stays 1 and the map is never looked up.
    if (o.shadows) defines += "#define SHADOWS\n";
    // The palette replaces only the red, green and blue of uColor; the alpha still comes from it.
    // Terrain builds also leave out the highlight.
    if (o.terrain) defines += "#define TERRAIN\n";
    if (o.vertexFog) defines += "#define VERTEX_FOG\n";
    // Leaving this out changes nothing where the slope stays below 0.17 and the ground at least 37
    // m under the snow line: noise adds at most 0.08 to the slope, short of the 0.25 where rock
    // begins, and at most 25 m to the height, short of the snow's 12 m lower margin.
    if (o.rockAndSnow) defines += "#define ROCK_AND_SNOW\n";
    return std::string(kVersion) + defines + kAtmosphere + kTerrainCommon + kLitFragment;
}
std::string ShadowVertex() {
    return Plain(kShadowVertex);
}
std::string ShadowFragment() {
    return Plain(kShadowFragment);
}
// Serves geometry already in world space, so there is no model matrix to set.
std::string UnlitVertex() {
    return Plain(kUnlitVertex);
}
std::string UnlitFragment() {
    return WithAtmosphere(kUnlitFragment);
}
std::string UiVertex() {
    return Plain(kUiVertex);
}
// MODE has to be defined for each build, as the body tests it with #if.
std::string UiFragment(int mode) {
    return std::string(kVersion) + "#define MODE " + std::to_string(mode) + "\n" + kUiFragment;
}

}  // namespace aloft::GlShaders
