#include "platform/render/gl/GlShadowMap.h"

#include <algorithm>

#include <cmath>

#include "platform/core/Quat.h"
#include "platform/render/gl/GlMeshPass.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlView.h"

namespace aloft {

GlShadowMap::GlShadowMap() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup compares its reference depth with the stored one and gives 1 where it is no farther
    // from the sun, instead of returning the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

GlShadowMap::~GlShadowMap() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

bool GlShadowMap::Render(const GlView& view, GlMeshPass& meshes, GlProgram& depthOnly) {
    const Vec3 rays = -view.toSun;  // the way the light travels
    const float half = 0.5f * kCoverMetres;
    Vec3 center = view.position + view.forward * (half * 0.6f);
    const Quat turn =
        Quat::LookRotation(rays, std::abs(rays.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    // Move the centre in whole texels across the rays, so the shadows do not shimmer as the
    // camera moves.
    const Mat4 lightView0 = Mat4::View(Vec3{}, turn);
    Vec3 c = lightView0.MultiplyPoint(center);
    const float texelMetres = kCoverMetres / static_cast<float>(kSize);
    c.x = std::floor(c.x / texelMetres) * texelMetres;
    c.y = std::floor(c.y / texelMetres) * texelMetres;
    center = Mat4::View(Vec3{}, turn).Inverse().MultiplyPoint(c);
    const Mat4 lightView = Mat4::View(center - rays * kReachMetres, turn);
    const Mat4 lightProjection = Mat4::Orthographic(half, 1.0f, 0.0f, 2.0f * kReachMetres);
    const Mat4 lightViewProjection = lightProjection * lightView;
    Mat4 toUv;  // clip -1..1 to 0..1
    toUv.at(0, 0) = toUv.at(1, 1) = toUv.at(2, 2) = 0.5f;
    toUv.at(0, 3) = toUv.at(1, 3) = toUv.at(2, 3) = 0.5f;
    shadowMatrix_ = toUv * lightViewProjection;
    float reach[4];
    if (meshes.DrawShadowCasters(lightViewProjection, depthOnly, false, reach) == 0) return false;
    // Only the casters' rectangle is cleared and drawn, two texels wider all round; the
    // lookups take the ground outside it, one texel in from the edge, as lit (those texels
    // hold older frames' depths). A full clear wrote 4 MB a frame.
    int texels[4];
    for (int i = 0; i < 4; ++i) {
        const float uv = std::clamp(reach[i] * 0.5f + 0.5f, 0.0f, 1.0f) * kSize;
        texels[i] = std::clamp(
            i < 2 ? static_cast<int>(std::floor(uv)) - 2 : static_cast<int>(std::ceil(uv)) + 2, 0,
            kSize);
        casterUv_[i] = static_cast<float>(texels[i] + (i < 2 ? 1 : -1)) / kSize;
    }

    GLint previous = 0, viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
    glEnable(GL_SCISSOR_TEST);
    glScissor(texels[0], texels[1], texels[2] - texels[0], texels[3] - texels[1]);
    glEnable(GL_DEPTH_TEST);  // depth is written only while it is tested
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // open meshes (plates, planes) cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depthOnly.Use();
    depthOnly.Set("uViewProj", lightViewProjection);
    meshes.DrawShadowCasters(lightViewProjection, depthOnly);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

// Ends on unit 0, where GlUiPass binds its textures without choosing a unit.
void GlShadowMap::Bind(int unit) const {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture_);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace aloft
