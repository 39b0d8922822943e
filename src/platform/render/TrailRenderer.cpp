/*
 * Keeps a time-stamped list of places a node has been, from which a ribbon can be drawn. A first
 * point is taken at start; each late frame then drops expired points and records the node's
 * position if it moved far enough. Points are appended in time order and erasing keeps that order,
 * so the list stays oldest first.
 */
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
    // Lets the next Record lay a point however near the node is to the old one.
    hasRecorded_ = false;
}

void TrailRenderer::ShiftPositions(Vec3 offset) {
    for (Point& p : points_) p.position += offset;
    // Must move with the points, or the next Record would take the shift for motion and add a
    // point.
    lastRecorded_ += offset;
}

// A point recorded 2 s ago with `time` 5 has share 0.4; without a positive `time` every point
// counts as fully aged.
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
    // Kept apart from points_, which may have emptied by age; otherwise a resting node would lay a
    // new point each time its trail ran out.
    lastRecorded_ = head;
    hasRecorded_ = true;
}

void TrailRenderer::Point::Reflect(Reflection<Point>& r) {
    ALOFT_FIELD(r, position);
    ALOFT_FIELD(r, time);
}

void TrailRenderer::Reflect(Reflection<TrailRenderer>& r) {
    ALOFT_FIELD(r, time);
    ALOFT_FIELD(r, startWidth);
    ALOFT_FIELD(r, endWidth);
    ALOFT_FIELD(r, colorRamp);
    ALOFT_FIELD(r, minVertexDistance);
    ALOFT_FIELD(r, emitting);
    ALOFT_FIELD(r, material);
    ALOFT_FIELD(r, castShadows);
    ALOFT_FIELD(r, receiveShadows);
    ALOFT_STATE(r, points);
    ALOFT_STATE(r, lastRecorded);
    ALOFT_STATE(r, hasRecorded);
    ALOFT_OPERATION(r, Clear);
}

ALOFT_COMPONENT(TrailRenderer)

}  // namespace aloft
