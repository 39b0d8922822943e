#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/Limits.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDirection.h"

namespace aloft {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// Accepts the bounds in either order, because a negative size puts the high edge below the low
// one.
bool Between(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

uint64_t RectTransform::generation_ = 1;  // 0 is "never laid out"
uint64_t RectTransform::worked_ = 0;

RectTransform::~RectTransform() {
    // The node may stay and move without a rectangle.
    if (watched_) watched_->WatchPosition(nullptr);
    InvalidateAll();
}

void RectTransform::RefreshTree() {
    const uint64_t epoch = scene().hierarchyEpoch();
    if (treeEpoch_ == epoch) return;
    treeEpoch_ = epoch;
    Canvas* own = node().GetComponent<Canvas>();
    Canvas* driving = own && own->isRootCanvas() ? own : nullptr;
    RectTransform* parentRect = nullptr;
    Canvas* parentCanvas = nullptr;
    Canvas* root = driving;
    if (SceneNode* parent = node().parent()) {
        parentRect = parent->GetComponent<RectTransform>();
        if (!parentRect)
            if (Canvas* c = parent->GetComponent<Canvas>(); c && c->isRootCanvas())
                parentCanvas = c;
        if (!root) root = parentRect ? parentRect->layoutRoot() : parentCanvas;
        // A parent rectangle's root already answers for every ancestor.
        if (!root && !parentRect)
            for (const SceneNode* n = parent->parent(); n; n = n->parent())
                if (Canvas* c = n->GetComponent<Canvas>(); c && c->isRootCanvas()) {
                    root = c;
                    break;
                }
    }
    // Most changes of the tree are elsewhere (objects spawned, markers shown): a layout whose
    // neighbours are the same still holds.
    if (driving != drivingCanvas_ || parentRect != parentRect_ || parentCanvas != parentCanvas_ ||
        root != root_)
        InvalidateAll();
    drivingCanvas_ = driving;
    parentRect_ = parentRect;
    parentCanvas_ = parentCanvas;
    root_ = root;
    // A rectangle the canvas drives is the screen: its node is the canvas's to place.
    watched_ = drivingCanvas_ ? nullptr : &node();
    node().WatchPosition(watched_ ? &generation_ : nullptr);
}

void RectTransform::SetAnchorsAlong(int axis, float min, float max) {
    Vec2 lo = anchorMin_, hi = anchorMax_;
    Along(lo, axis) = min;
    Along(hi, axis) = max;
    SetAnchorMin(lo);
    SetAnchorMax(hi);
}

Canvas* RectTransform::layoutRoot() {
    RefreshTree();
    return root_;
}

// Without a root canvas there is nothing to say when the inputs last changed: laid out each time.
bool RectTransform::UpToDate() {
    RefreshTree();
    if (!root_) return false;
    if (!root_->LayoutInputsCurrent()) InvalidateAll();
    return validAt_ == generation_;
}

void RectTransform::PlaceNode(Vec3 local) {
    // The layout's own move is not a change of its inputs.
    node().WatchPosition(nullptr);
    node().SetLocalPosition(local);
    node().WatchPosition(&generation_);
}

RectTransform::ParentRect RectTransform::FindParentRect() {
    if (RectTransform* r = parentRect_) {
        // Laid out once: asking rectMin() would lay the parent's chain out again, and every
        // level of depth would double the work.
        r->Layout();
        return {true, r->size_, r->LaidOutMin()};
    }
    if (Canvas* c = parentCanvas_) {
        c->ApplyPose();
        Vec2 s = c->size();
        return {true, s, s * -0.5f};
    }
    return {};
}

void RectTransform::Layout() {
    if (UpToDate()) return;
    ++worked_;
    if (Canvas* c = drivingCanvas_) {
        c->ApplyPose();
        size_ = c->size();
        laidOut_ = false;
        validAt_ = generation_;
        return;
    }
    ParentRect parent = FindParentRect();
    validAt_ = generation_;
    if (!parent.exists) {
        size_ = sizeDelta_;
        laidOut_ = false;
        return;
    }
    Vec2 span = anchorMax_ - anchorMin_;
    size_ = Vec2::Scale(parent.size, span) + sizeDelta_;
    Vec2 anchorPoint =
        parent.min + Vec2::Scale(parent.size, anchorMin_ + Vec2::Scale(span, pivot_));
    Vec3 local = node().localPosition();
    // Someone moved the node since the last layout: keep it where they put it.
    if (laidOut_ && (local.x != laidOutAt_.x || local.y != laidOutAt_.y))
        anchoredPosition_ = Vec2{local.x, local.y} - anchorPoint;
    Vec2 wanted = anchorPoint + anchoredPosition_;
    if (wanted.x != local.x || wanted.y != local.y) PlaceNode({wanted.x, wanted.y, local.z});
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
    Vec2 p = drivingCanvas_ ? kCentre : pivot_;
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
    // Measures the angle of the turned x axis, so rotations inherited from ancestors count too; a
    // quarter turn gives (0, 1) and 90 degrees.
    Vec3 right = node().rotation() * Vec3::Right();
    return static_cast<float>(std::atan2(right.y, right.x) * kDegPerRadDouble);
}

std::array<Vec2, 4> RectTransform::worldCorners() {
    // rectMin lays out first, so size_ is current on the next line.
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
    // A rectangle with no extent on an axis reads as 0 there instead of dividing by zero.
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
    const Vec3 at = node().position();
    if (at.x == screenPoint.x && at.y == screenPoint.y) return;  // held still, as a stick at rest
    node().SetPosition({screenPoint.x, screenPoint.y, at.z});
    Layout();
}

void RectTransform::Reflect(Reflection<RectTransform>& r) {
    ALOFT_PROPERTY(r, anchorMin, SetAnchorMin).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_PROPERTY(r, anchorMax, SetAnchorMax).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_PROPERTY(r, anchoredPosition, SetAnchoredPosition).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_PROPERTY(r, sizeDelta, SetSizeDelta).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_PROPERTY(r, pivot, SetPivot).Range(-kMaxCoordinate, kMaxCoordinate);
    ALOFT_STATE(r, size);
    ALOFT_STATE(r, laidOutAt);
    ALOFT_STATE(r, laidOut);
}

ALOFT_COMPONENT(RectTransform)

}  // namespace aloft
