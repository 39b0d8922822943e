// What makes the air visible: a line per thermal slot from its foot to the cloud base, and
// short trails that drift with the local wind round the camera.

#include <algorithm>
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
        line.material = thermalMarkerMaterial ? std::make_shared<Material>(*thermalMarkerMaterial)
                                              : std::make_shared<Material>();
        line.startWidth = line.endWidth = static_cast<float>(thermalMarkerWidth);
        line.castShadows = false;
        line.receiveShadows = false;
        marker.SetActive(false);
        thermalMarkers_.push_back(&marker);
    }
}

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
    const float share = thermalSpdMax != 0.0f ? t.strength / thermalSpdMax : 0.0f;
    if (line->material) line->material->color = thermalColorGrad.Evaluate(share);
}

void Wind::SetShowThermals(bool b) {
    showThermals = b;
    for (const Handle<SceneNode>& marker : thermalMarkers_)
        if (marker) marker->SetActive(b);
}

void Wind::InitWindStreams() {
    windStream_.clear();
    windTrail_.clear();
    windStreamDefaultGrad_.SetKeys({{0.0f, Color::White()}}, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    if (!useWindStreams) return;
    for (int i = 0; i < numOfWindStreams; ++i) {
        SceneNode& stream = MakeChild(*this, "WS_" + std::to_string(i));
        auto& trail = stream.AddComponent<TrailRenderer>();
        trail.material = windStreamMat;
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
            const Color color = windStreamColorGrad.Evaluate((w.Normalized().y + 1.0f) * 0.5f);
            windStreamDefaultGrad_.SetKeys({{0.0f, color}}, windStreamDefaultGrad_.alphaKeys());
            trail->colorRamp = windStreamDefaultGrad_;
        } else {
            // Reseeded in the cube round the camera; one that lands in a corner, outside the
            // sphere, is reseeded again next frame.
            // One draw a statement: as arguments of one call their order would be the
            // compiler's. z, y, x: the order the earlier builds drew them in, so that flights
            // recorded with them fly on the same.
            const float z = static_cast<float>(random.Range(-windStreamRad, windStreamRad));
            const float y = static_cast<float>(random.Range(-windStreamRad, windStreamRad));
            const float x = static_cast<float>(random.Range(-windStreamRad, windStreamRad));
            const Vec3 offset(x, y, z);
            stream->SetPosition(c + offset);
            trail->Clear();
        }
    }
}

}  // namespace aloft
