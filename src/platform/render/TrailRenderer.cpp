#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void TrailRenderer::onStart() {
    Record();
}

void TrailRenderer::onLateFrame() {
    DropOld();
    Record();
}

void TrailRenderer::Clear() {
    points_.clear();
    hasRecorded_ = false;
}

void TrailRenderer::ShiftPositions(Vec3 offset) {
    for (Point& p : points_) p.position += offset;
    lastRecorded_ += offset;
}

float TrailRenderer::ShareAt(double recordedAt) const {
    if (!(time > 0.0f)) return 1.0f;
    const double age = scene().time().time - recordedAt;
    return static_cast<float>(std::clamp(age / time, 0.0, 1.0));
}

void TrailRenderer::DropOld() {
    const double now = scene().time().time;
    std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
}

void TrailRenderer::Record() {
    if (!emitting) return;
    const Vec3 head = node().position();
    // A node at rest adds nothing, so its trail fades away.
    if (hasRecorded_ && Vec3::Distance(lastRecorded_, head) < minVertexDistance) return;
    points_.push_back({head, scene().time().time});
    lastRecorded_ = head;
    hasRecorded_ = true;
}

void TrailRenderer::Point::Reflect(Reflection<Point>& r) {
    r.Field("position", &Point::position).Field("time", &Point::time);
}

void TrailRenderer::Reflect(Reflection<TrailRenderer>& r) {
    r.Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("colorRamp", &TrailRenderer::colorRamp)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("material", &TrailRenderer::material)
        .Field("castShadows", &TrailRenderer::castShadows)
        .Field("receiveShadows", &TrailRenderer::receiveShadows)
        .State("points", &TrailRenderer::points_)
        .State("lastRecorded", &TrailRenderer::lastRecorded_)
        .State("hasRecorded", &TrailRenderer::hasRecorded_)
        .Operation("Clear", &TrailRenderer::Clear);
}

ALOFT_COMPONENT(TrailRenderer)

}  // namespace aloft
