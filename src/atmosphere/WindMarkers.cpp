// What makes the air visible: a translucent column per thermal slot from its foot towards the
// cloud base, as wide as the thermal's core and gone before half way up (so that a column leaning
// far downwind in a strong wind does not draw a band across the sky), and thin trails that drift
// with the local wind round the camera.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "atmosphere/Wind.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// Under the Wind's object, at the world origin.
SceneNode& MakeChild(Wind& wind, std::string name) {
    SceneNode& node = wind.scene().CreateNode(std::move(name), &wind.node());
    node.SetPosition(Vec3::Zero());
    return node;
}

// Without a material of the scene's: unlit and see-through, as a marker should be, never a
// solid slab.
std::shared_ptr<Material> MarkerMaterial(const std::shared_ptr<Material>& given) {
    if (given) return given;
    auto m = std::make_shared<Material>();
    m->unlit = true;
    m->transparent = true;
    return m;
}

}  // namespace

void Wind::InitThermalMarkers() {
    thermalMarkers_.clear();
    const int count = std::max(numOfThermals, 0);
    for (int i = 0; i < count; ++i) {
        SceneNode& marker = MakeChild(*this, tag_ThermalMarker + std::to_string(i));
        auto& line = marker.AddComponent<LineRenderer>();
        line.useWorldSpace = true;
        line.SetPositionCount(2);
        // Each marker is coloured by its own thermal's strength, so each has its own material.
        line.material = std::make_shared<Material>(*MarkerMaterial(thermalMarkerMaterial));
        line.startWidth = line.endWidth = static_cast<float>(thermalMarkerWidth);
        // Clearest at the foot, gone at the cloud base.
        line.colorRamp.SetKeys({{0.0f, Color::White()}},
                               {{0.0f, 1.0f}, {0.15f, 0.7f}, {0.45f, 0.0f}});
        line.castShadows = false;
        line.receiveShadows = false;
        marker.SetActive(false);
        thermalMarkers_.push_back(&marker);
    }
}

// SetThermal calls this whether or not it found suitable ground, so a slot that failed to place
// also hides the line left from its last position.
void Wind::ShowThermalMarker(int i) {
    if (i >= static_cast<int>(thermalMarkers_.size())) return;
    if (SceneNode* marker = thermalMarkers_[static_cast<size_t>(i)].get())
        marker->SetActive(showThermals && thermal_[static_cast<size_t>(i)].active);
}

void Wind::PlaceThermalMarker(int i) {
    if (i >= static_cast<int>(thermalMarkers_.size())) return;
    const SceneNode* marker = thermalMarkers_[static_cast<size_t>(i)].get();
    LineRenderer* line = marker ? marker->GetComponent<LineRenderer>() : nullptr;
    if (!line) return;
    const Thermal& t = thermal_[static_cast<size_t>(i)];
    line->SetPosition(0, t.startPoint);
    line->SetPosition(1, t.endPoint);
    // As wide as the core, half the thermal across, where circling climbs best;
    // thermalMarkerWidth at the least.
    line->startWidth = line->endWidth =
        std::max(static_cast<float>(thermalMarkerWidth), 0.5f * t.radius);
    const float share = thermalSpdMax != 0.0f ? t.strength / thermalSpdMax : 0.0f;
    if (line->material) line->material->color = thermalColorGrad.Evaluate(share);
}

void Wind::FadeThermalMarkers() {
    if (!cam_) return;
    const Vec3 eye = cam_->position();
    const size_t count = std::min(thermalMarkers_.size(), thermal_.size());
    for (size_t i = 0; i < count; ++i) {
        const SceneNode* marker = thermalMarkers_[i].get();
        LineRenderer* line =
            marker && marker->activeSelf() ? marker->GetComponent<LineRenderer>() : nullptr;
        if (!line || !line->material) continue;
        const Thermal& t = thermal_[i];
        // The core at the eye's height, on the leaning line from the foot to the top.
        const float span = t.endPoint.y - t.startPoint.y;
        const float f =
            span > 0.0f ? std::clamp((eye.y - t.startPoint.y) / span, 0.0f, 1.0f) : 0.0f;
        const Vec3 core = t.startPoint + (t.endPoint - t.startPoint) * f;
        const float dx = eye.x - core.x, dz = eye.z - core.z;
        const float away = std::sqrt(dx * dx + dz * dz);
        const float width = std::max(line->startWidth, 1.0f);
        // A faint tint within the column, full from two and a half widths out.
        const float fade = std::clamp((away - 0.5f * width) / (2.0f * width), 0.12f, 1.0f);
        const float share = thermalSpdMax != 0.0f ? t.strength / thermalSpdMax : 0.0f;
        const Color base = thermalColorGrad.Evaluate(share);
        line->material->color = {base.r, base.g, base.b, base.a * fade};
    }
}

void Wind::SetShowThermals(bool b) {
    // Kept as well as applied, because ShowThermalMarker reads it at each later placement.
    showThermals = b;
    for (const Handle<SceneNode>& marker : thermalMarkers_)
        if (marker) marker->SetActive(b);
}

void Wind::InitWindStreams() {
    windStream_.clear();
    windTrail_.clear();
    // See-through even at the head: a streak in the air, not a ribbon of paint.
    windStreamDefaultGrad_.SetKeys({{0.0f, Color::White()}}, {{0.0f, 0.7f}, {1.0f, 0.0f}});
    if (!useWindStreams) return;
    const std::shared_ptr<Material> streamMaterial = MarkerMaterial(windStreamMat);
    for (int i = 0; i < numOfWindStreams; ++i) {
        SceneNode& stream = MakeChild(*this, "WS_" + std::to_string(i));
        auto& trail = stream.AddComponent<TrailRenderer>();
        trail.material = streamMaterial;
        trail.colorRamp = windStreamDefaultGrad_;
        trail.time = windSteamTime;
        trail.startWidth = windStreamWidth;
        trail.endWidth = 0.4f * windStreamWidth;
        trail.castShadows = false;
        trail.receiveShadows = false;
        windStream_.push_back(&stream);
        windTrail_.push_back(&trail);
    }
}

void Wind::SetShowWind(bool b) {
    useWindStreams = b;
    for (const Handle<SceneNode>& stream : windStream_)
        if (stream) stream->SetActive(b);
}

void Wind::WindStreams() {
    if (!cam_) return;
    const Vec3 c = cam_->position();
    const float reach = static_cast<float>(windStreamRad);
    const float dt = scene().time().deltaTime;
    Random& random = scene().random();
    for (size_t i = 0; i < windStream_.size(); ++i) {
        SceneNode* stream = windStream_[i].get();
        TrailRenderer* trail = windTrail_[i].get();
        if (!stream || !trail) continue;
        const Vec3 q = stream->position();
        if (Vec3::Distance(q, c) < reach) {
            const Vec3 w = GetWorldPosWind(q, false);
            stream->SetPosition(q + w * dt);
            // The direction's vertical part, -1 to 1, becomes 0 to 1: straight down reads 0, level
            // wind 0.5 and straight up 1.
            const Color color = windStreamColorGrad.Evaluate((w.Normalized().y + 1.0f) * 0.5f);
            // One gradient serves all the streams in turn, so it must reach this trail before the
            // next stream recolours it.
            windStreamDefaultGrad_.SetKeys({{0.0f, color}}, windStreamDefaultGrad_.alphaKeys());
            trail->colorRamp = windStreamDefaultGrad_;
        } else {
            // Reseeded in the cube round the camera; one that lands in a corner, outside the
            // sphere, is reseeded again next frame.
            const Vec3 offset(static_cast<float>(random.Range(-windStreamRad, windStreamRad)),
                              static_cast<float>(random.Range(-windStreamRad, windStreamRad)),
                              static_cast<float>(random.Range(-windStreamRad, windStreamRad)));
            stream->SetPosition(c + offset);
            // Cleared after the jump, or the trail would draw a streak from the old position to
            // the new one.
            trail->Clear();
        }
    }
}

}  // namespace aloft
