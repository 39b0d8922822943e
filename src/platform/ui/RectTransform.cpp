#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/Limits.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

bool Between(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

Canvas* RectTransform::DrivingCanvas() const {
    Canvas* c = node().GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

RectTransform::ParentRect RectTransform::FindParentRect() {
    SceneNode* parent = node().parent();
    if (!parent) return {};
    if (auto* r = parent->GetComponent<RectTransform>()) {
        // Laid out once: asking rectMin() would lay the parent's chain out again, and every
        // level of depth would double the work.
        r->Layout();
        return {true, r->size_, r->LaidOutMin()};
    }
    if (auto* c = parent->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        c->ApplyPose();
        Vec2 s = c->size();
        return {true, s, s * -0.5f};
    }
    return {};
}

void RectTransform::Layout() {
    if (Canvas* c = DrivingCanvas()) {
        c->ApplyPose();
        size_ = c->size();
        laidOut_ = false;
        return;
    }
    ParentRect parent = FindParentRect();
    if (!parent.exists) {
        size_ = sizeDelta;
        laidOut_ = false;
        return;
    }
    Vec2 span = anchorMax - anchorMin;
    size_ = Vec2::Scale(parent.size, span) + sizeDelta;
    Vec2 anchorPoint = parent.min + Vec2::Scale(parent.size, anchorMin + Vec2::Scale(span, pivot));
    Vec3 local = node().localPosition();
    // Someone moved the node since the last layout: keep it where they put it.
    if (laidOut_ && (local.x != laidOutAt_.x || local.y != laidOutAt_.y))
        anchoredPosition = Vec2{local.x, local.y} - anchorPoint;
    Vec2 wanted = anchorPoint + anchoredPosition;
    if (wanted.x != local.x || wanted.y != local.y)
        node().SetLocalPosition({wanted.x, wanted.y, local.z});
    laidOutAt_ = wanted;
    laidOut_ = true;
}

Vec2 RectTransform::rectSize() {
    Layout();
    return size_;
}

Vec2 RectTransform::rectMin() {
    Layout();
    return LaidOutMin();
}

Vec2 RectTransform::LaidOutMin() const {
    Vec2 p = DrivingCanvas() ? kCentre : pivot;
    return -Vec2::Scale(p, size_);
}

Vec2 RectTransform::worldPosition() {
    Layout();
    Vec3 p = node().position();
    return {p.x, p.y};
}

Vec2 RectTransform::worldScale() {
    Layout();
    Vec3 s = node().lossyScale();
    return {s.x, s.y};
}

float RectTransform::worldRotation() {
    Layout();
    Vec3 right = node().rotation() * Vec3::Right();
    return static_cast<float>(std::atan2(right.y, right.x) * kDegPerRadDouble);
}

std::array<Vec2, 4> RectTransform::worldCorners() {
    Vec2 lo = rectMin();
    Vec2 hi = lo + size_;
    const Vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vec3 w = node().TransformPoint({local[i].x, local[i].y, 0.0f});
        out[static_cast<size_t>(i)] = {w.x, w.y};
    }
    return out;
}

Vec2 RectTransform::ScreenToLocal(Vec2 screenPoint) {
    Layout();
    // On the node's own depth, so a z offset never leaks into x and y.
    Vec3 local = node().InverseTransformPoint({screenPoint.x, screenPoint.y, node().position().z});
    return {local.x, local.y};
}

Vec2 RectTransform::ScreenToNormalized(Vec2 screenPoint) {
    Vec2 d = ScreenToLocal(screenPoint) - rectMin();
    return {size_.x != 0.0f ? d.x / size_.x : 0.0f, size_.y != 0.0f ? d.y / size_.y : 0.0f};
}

bool RectTransform::Contains(Vec2 screenPoint) {
    Vec2 p = ScreenToLocal(screenPoint);
    Vec2 lo = rectMin();
    Vec2 hi = lo + size_;
    return Between(p.x, lo.x, hi.x) && Between(p.y, lo.y, hi.y);
}

void RectTransform::SetWorldPosition(Vec2 screenPoint) {
    Layout();
    node().SetPosition({screenPoint.x, screenPoint.y, node().position().z});
    Layout();
}

void RectTransform::Reflect(Reflection<RectTransform>& r) {
    ALOFT_FIELD(r, anchorMin).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_FIELD(r, anchorMax).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_FIELD(r, anchoredPosition).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_FIELD(r, sizeDelta).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_FIELD(r, pivot).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_STATE(r, size);
    ALOFT_STATE(r, laidOutAt);
    ALOFT_STATE(r, laidOut);
}

ALOFT_COMPONENT(RectTransform)

}  // namespace aloft
