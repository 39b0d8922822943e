#include "platform/render/gl/GlRenderer.h"

#include <stb_image_write.h>
#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>  // malloc_trim
#endif

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlDynamicBuffer.h"
#include "platform/render/gl/GlEffectPass.h"
#include "platform/render/gl/GlFont.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlMeshPass.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlSceneTarget.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlShadowMap.h"
#include "platform/render/gl/GlSky.h"
#include "platform/render/gl/GlUiPass.h"
#include "platform/render/gl/GlView.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// Tags entries of the shared transparent list, so that DrawCamera knows which pass an item's index
// belongs to.
enum Pass { kMeshes = 0, kEffects = 1 };
// Used both to bind the shadow map and as the value of uShadowMap; the two must agree, or the
// shader samples another texture.
constexpr int kShadowUnit = 1;

// Held for the program's constructor, which takes C strings.
struct LitSource {
    std::string text;
    // The pointer lasts as long as the LitSource. As a temporary in an initialiser, that is until
    // the program has been built.
    operator const char*() const { return text.c_str(); }
};
LitSource Lit(const GlShaders::LitOptions& options) {
    return {GlShaders::LitFragment(options)};
}

// Every build of the tiles' shader, owned by `owner`, in the table the terrain draws from.
// The shadowed ground is the little the aircraft's shadows can reach, mostly near: one build
// with every layer of noise draws all of it (each build the software renderer links holds about
// 1.5 MiB, and one more compile raises the peak).
GlTerrainPrograms ChunkBuilds(std::vector<std::unique_ptr<GlProgram>>& owner) {
    GlTerrainPrograms out;
    for (int shadowed = 0; shadowed < 2; ++shadowed)
        for (int fine = 2; fine >= 0; --fine)
            for (int rock = 0; rock < 2; ++rock) {
                if (shadowed == 1 && fine < 2) {
                    out.build[shadowed][fine][rock] = out.build[shadowed][2][rock];
                    continue;
                }
                const std::string name = std::string("terrain") + (shadowed ? " shadowed" : "") +
                                         " fine " + std::to_string(fine) +
                                         (rock ? " rock and snow" : "");
                owner.push_back(std::make_unique<GlProgram>(name.c_str(),
                                                            GlShaders::LitVertex(true).c_str(),
                                                            Lit({.shadows = shadowed == 1,
                                                                 .terrain = true,
                                                                 .vertexFog = true,
                                                                 .fine = fine,
                                                                 .rockAndSnow = rock == 1})));
                out.build[shadowed][fine][rock] = owner.back().get();
            }
    return out;
}

}  // namespace

struct GlRenderer::Impl {
    GlSky sky;
    // Shadowed, then without the shadow lookups (far terrain, views without a shadow map).
    GlProgram mesh{"lit", GlShaders::LitVertex().c_str(), Lit({})};
    GlProgram meshPlain{"lit without shadows", GlShaders::LitVertex().c_str(),
                        Lit({.shadows = false})};
    GlProgram terrainMesh{"terrain mesh", GlShaders::LitVertex().c_str(), Lit({.terrain = true})};
    GlProgram terrainMeshPlain{"terrain mesh without shadows", GlShaders::LitVertex().c_str(),
                               Lit({.shadows = false, .terrain = true})};
    // The level ground beyond the tiles: never steep, never under snow.
    GlProgram horizonGround{"horizon ground", GlShaders::LitVertex().c_str(),
                            Lit({.shadows = false, .terrain = true, .rockAndSnow = false})};
    // The tiles' chunks, every build (GlTerrainPrograms).
    std::vector<std::unique_ptr<GlProgram>> chunkOwner;
    GlTerrainPrograms chunkBuilds = ChunkBuilds(chunkOwner);
    GlProgram depth{"shadow", GlShaders::ShadowVertex().c_str(),
                    GlShaders::ShadowFragment().c_str()};
    GlProgram unlit{"unlit", GlShaders::UnlitVertex().c_str(), GlShaders::UnlitFragment().c_str()};
    GlProgram ui{"ui", GlShaders::UiVertex().c_str(), GlShaders::UiFragment(0).c_str()};
    GlProgram uiGlyphs{"ui text", GlShaders::UiVertex().c_str(), GlShaders::UiFragment(1).c_str()};
    GlMeshCache meshCache;
    GlMeshPass meshes{meshCache};
    GlEffectPass effects;
    GlShadowMap shadowMap;
    GlDynamicBuffer worldBuffer{3, 2, 4};
    GlDynamicBuffer uiBuffer{2, 2, 4};
    GlFont font;
    GlUiPass uiPass{ui, uiGlyphs, uiBuffer, font};
    GlSceneTarget sceneTarget;
    std::vector<GlTransparentItem> transparent;
    int linksTrimmed = 0;  // GlProgram::linkCount() at the last trim
    bool drawn = false;

    void DrawCamera(Scene& scene, GlView& view, bool withShadows,
                    const std::vector<std::array<int, 4>>& repaintedLater);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    // The default font at the UI's default size, so the first frame with text does not stall.
    impl_->font.Get("DejaVuSans", 14);
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Impl::DrawCamera(Scene& scene, GlView& view, bool withShadows,
                                  const std::vector<std::array<int, 4>>& repaintedLater) {
    const Camera& camera = *view.camera;
    const auto& r = view.pixelRect;
    glViewport(r[0], r[1], r[2], r[3]);
    glScissor(r[0], r[1], r[2], r[3]);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        // The stencil (unused) is cleared with the depth it shares its words with: the software
        // renderer then stores whole words instead of reading each back to keep its stencil.
        case Camera::ClearFlags::Skybox:
            // The sky fills what the scene leaves, below.
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case Camera::ClearFlags::SolidColor: {
            const Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        case Camera::ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }
    // Nearest depth where a later camera paints over everything (the map over the main view):
    // this camera's surfaces and sky fail the depth test there before they are shaded.
    if (!repaintedLater.empty()) {
        glClearDepth(0.0);
        for (const auto& h : repaintedLater) {
            glScissor(h[0], h[1], h[2], h[3]);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // whole words, as above
        }
        glClearDepth(1.0);
        glScissor(r[0], r[1], r[2], r[3]);
    }
    if (withShadows) {
        view.shadowMatrix = shadowMap.shadowMatrix();
        view.shadowTexel = shadowMap.texel();
        std::copy(shadowMap.casterUv(), shadowMap.casterUv() + 4, view.shadowCasterUv);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    auto setView = [&](GlProgram& p) {
        p.Select();
        p.Set("uViewProj", view.viewProjection);
        p.Set("uShadowMatrix", view.shadowMatrix);
        p.Set("uShadowTexel", view.shadowTexel);
        p.Set("uShadowDepthPerMetre", shadowMap.depthPerMetre());
        p.Set("uShadowValid", Color{view.shadowCasterUv[0], view.shadowCasterUv[1],
                                    view.shadowCasterUv[2], view.shadowCasterUv[3]});
        p.Set("uShadowMap", kShadowUnit);
        view.ApplyAtmosphere(p);
    };
    for (GlProgram* p : {&mesh, &meshPlain, &terrainMesh, &terrainMeshPlain, &horizonGround})
        setView(*p);
    chunkBuilds.ForEach(setView);
    shadowMap.Bind(kShadowUnit);
    GlLitPrograms programs;
    programs.mesh = withShadows ? &mesh : &meshPlain;
    programs.terrainMesh = withShadows ? &terrainMesh : &terrainMeshPlain;
    programs.horizon = &horizonGround;  // beyond the tiles, far past the shadow map's square
    programs.chunks = chunkBuilds;
    if (!withShadows)
        for (auto& byFine : programs.chunks.build[1])
            for (GlProgram*& p : byFine) p = nullptr;
    meshes.DrawOpaque(view, programs);
    const std::optional<GlLevelGround> ground = meshes.DrawHorizonGround(view, programs);
    // After the opaque things, where the depth is still clear: no sky pixel is shaded twice.
    if (camera.clearFlags == Camera::ClearFlags::Skybox) sky.Draw(view, ground);

    // Far to near; blended things test depth but do not write it.
    transparent.clear();
    meshes.AddTransparent(view, kMeshes, transparent);
    effects.AddTransparent(view, kEffects, transparent);
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const GlTransparentItem& a, const GlTransparentItem& b) {
                         return a.distance > b.distance;
                     });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    unlit.Use();
    unlit.Set("uViewProj", view.viewProjection);
    view.ApplyAtmosphere(unlit);
    int current = -1;
    for (const GlTransparentItem& item : transparent) {
        if (item.pass != current) {
            current = item.pass;
            if (current == kMeshes) {
                glEnable(GL_CULL_FACE);
            } else {
                unlit.Use();
                glDisable(GL_CULL_FACE);  // ribbons and sprites have no outside
            }
        }
        if (item.pass == kMeshes)
            meshes.DrawTransparent(view, programs, item.index);
        else
            effects.DrawTransparent(view, unlit, worldBuffer, item.index);
    }
    unlit.Use();
    glDisable(GL_CULL_FACE);
    effects.DrawDebugLines(scene, view, unlit, worldBuffer);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Draw(Scene& scene, int screenWidth, int screenHeight, float sceneScale) {
    Impl& d = *impl_;
#if defined(__GLIBC__)
    // What loading the scene freed, before the first frame's compiles and terrain buffers.
    if (!d.drawn) malloc_trim(0);
#endif
    d.drawn = true;
    screenWidth = std::max(screenWidth, 1);
    screenHeight = std::max(screenHeight, 1);
    int widthPixels = screenWidth, heightPixels = screenHeight;
    if (sceneScale < 1.0f)
        RenderScale::ScaledSize(screenWidth, screenHeight, std::max(sceneScale, 0.01f), widthPixels,
                                heightPixels);
    const bool scaled = (widthPixels != screenWidth || heightPixels != screenHeight) &&
                        d.sceneTarget.Begin(widthPixels, heightPixels);
    if (!scaled) {
        d.sceneTarget.Release();
        widthPixels = screenWidth;
        heightPixels = screenHeight;
    }
    std::vector<Camera*> cameras = scene.FindComponents<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    std::vector<GlView> views;
    views.reserve(cameras.size());
    for (Camera* camera : cameras)
        views.push_back(GlView::For(*camera, scene, widthPixels, heightPixels));

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, widthPixels, heightPixels);
    glDepthMask(GL_TRUE);
    // What no camera covers stays dark, rather than showing an old frame. A first camera that
    // covers the screen and paints all of it (the sky or its colour) clears it anyway: a
    // second clear of 1280 x 720 pixels costs the software renderer more than a millisecond.
    const bool firstPaintsAll =
        !views.empty() &&
        views[0].pixelRect == std::array<int, 4>{0, 0, widthPixels, heightPixels} &&
        (cameras[0]->clearFlags == Camera::ClearFlags::Skybox ||
         cameras[0]->clearFlags == Camera::ClearFlags::SolidColor);
    if (!firstPaintsAll) {
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    d.meshes.Collect(scene);
    d.effects.Collect(scene);

    // One shadow map per frame, fitted to the first perspective camera (the main view).
    const Light* sun = Light::Sun(scene);
    const bool shadows = !sun || sun->shadows;
    bool shadowsTried = false, shadowsReady = false;
    std::vector<std::array<int, 4>> repaintedLater;
    for (size_t i = 0; i < cameras.size(); ++i) {
        Camera* camera = cameras[i];
        GlView& view = views[i];
        // A camera that clears its rectangle, or fills it with sky where nothing stands,
        // leaves nothing of what was drawn there before.
        repaintedLater.clear();
        for (size_t j = i + 1; j < cameras.size(); ++j)
            if (cameras[j]->clearFlags == Camera::ClearFlags::Skybox ||
                cameras[j]->clearFlags == Camera::ClearFlags::SolidColor)
                repaintedLater.push_back(views[j].pixelRect);
        if (shadows && !shadowsTried && !camera->orthographic) {
            shadowsReady = d.shadowMap.Render(view, d.meshes, d.depth);
            shadowsTried = true;
        }
        // The map's shadows would be specks: it neither reads the map nor pays for it.
        d.DrawCamera(scene, view, shadowsReady && !camera->orthographic, repaintedLater);
    }
    if (scaled) d.sceneTarget.End(screenWidth, screenHeight);
    d.uiPass.Draw(scene, screenWidth, screenHeight);
    d.meshCache.EndFrame();
    d.meshes.EndFrame();
#if defined(__GLIBC__)
    // A program first drawn with this frame was linked and its code generated by the
    // software renderer's compiler, which freed megabytes of working memory within the heap:
    // handed back now, it does not add to the next compile's.
    if (GlProgram::linkCount() != d.linksTrimmed) {
        malloc_trim(0);
        d.linksTrimmed = GlProgram::linkCount();
    }
#endif
}

void GlRenderer::DrawUi(Scene& scene, int screenWidth, int screenHeight) {
    impl_->uiPass.Draw(scene, std::max(screenWidth, 1), std::max(screenHeight, 1));
}

// Returns false for an empty size, leaving rgba alone, or on a GL error, by which time rgba has
// been resized.
bool GlRenderer::ReadPixels(int w, int h, std::vector<uint8_t>& rgba) {
    if (w < 1 || h < 1) return false;
    const size_t row = static_cast<size_t>(w) * 4;
    rgba.assign(row * static_cast<size_t>(h), 0);
    // Drains older errors, so that the check after glReadPixels reports on this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The buffer is sized for rows without padding. With an alignment of 8, a width of 3 would
    // take 16 bytes a row, not 12, and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's first row is the bottom one.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With h = 5, rows 0 and 4 and rows 1 and 3 change places and
    // row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The alpha channel holds blending leftovers, not coverage: a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool GlRenderer::WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // Refuses a buffer shorter than the image, which the writer would read past; extra bytes are
    // ignored. The product is taken in size_t because 30000 x 30000 x 4 does not fit an int.
    if (w < 1 || h < 1 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return false;
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

}  // namespace aloft
