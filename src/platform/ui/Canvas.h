#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

template <typename T>
class Reflection;
class Graphic;
class RectTransform;
class Scene;

// The root of a screen-space UI layer; every node below it is UI.
//
// Coordinates: world positions of UI nodes are screen pixels, origin at the bottom-left
// corner, x right, y up (the same as Input's touches and pointer). A root canvas (one with no
// Canvas above it; keep it a root object) drives its own node: position (w/2, h/2, 0), no
// rotation, scale (k, k, 1) with k its effective scale factor, and its rectangle is the screen
// divided by k, pivot at its centre. So children are authored in canvas units and land on
// screen pixels, whatever the screen's density.
//
// With a reference size a root canvas also scales with the screen: k = scaleFactor *
// min(screenW / referenceWidth, screenH / referenceHeight), so the rectangle is never smaller
// than the reference in either direction and a layout authored at that size keeps its gaps.
//
// The screen size is process-wide: the windowed driver sets it from the window's drawable
// size (and on every resize); headless runs keep 1280 x 720.
//
// A canvas below another canvas is an ordinary rectangle for layout; with overrideSorting it
// starts a layer of its own, drawn and hit by its own sortingOrder (an opened dropdown list).
class Canvas : public Component {
public:
    static constexpr float kDefaultScreenWidth = 1280.0f;
    static constexpr float kDefaultScreenHeight = 720.0f;

    float scaleFactor = 1.0f;  // pixels per canvas unit (high-DPI); 0 or less counts as 1
    // The screen size, in pixels, the layout is authored for; 0 leaves that direction out of
    // the rule (both 0: a fixed scale). Otherwise 1..kMaxCoordinate, checked at load.
    float referenceWidth = 0.0f;
    float referenceHeight = 0.0f;
    int sortingOrder = 0;  // layers draw in ascending order; higher ones get the pointer first
    bool overrideSorting = false;  // nested canvases only: a layer of its own

    // Screen size in pixels; values that are not positive and finite are refused.
    static void SetScreenSize(float width, float height);
    static Vec2 screenSize();

    // No Canvas above this one.
    bool isRootCanvas() const;
    // Starts a draw layer: a root canvas, or a nested one with overrideSorting.
    bool startsLayer() const;
    // The rectangle's size in canvas units (the screen over the scale factor).
    Vec2 size() const;
    // Pixels per canvas unit on the present screen: scaleFactor times the reference rule.
    float effectiveScaleFactor() const;
    // A root canvas puts its node where the screen is (only writes what changed).
    void ApplyPose();
    // False when the screen size, the scale fields or this node's pose changed since the
    // last ApplyPose: everything laid out in it is then out of date.
    bool LayoutInputsCurrent() const {
        return laidPoseVersion_ == node().poseVersion() && laidScreen_ == screenSize() &&
               laidScale_ == scaleFactor && laidReference_ == Vec2{referenceWidth, referenceHeight};
    }

    void onLoad() override;

    // Made or gone, a canvas changes the layout below it.
    Canvas();
    ~Canvas() override;

    // Every visible graphic of every layer, back to front: layers by ascending sortingOrder
    // (scene order among equals), within a layer in scene order (depth-first, children in
    // order). The renderer draws this list; pointer hits walk it from the end.
    static std::vector<Graphic*> DrawOrder(const Scene& scene);
    // Brings the node pose of every rectangle up to date (they are otherwise laid out when
    // asked), so that dumps and non-UI readers see current positions.
    static void LayoutAll(const Scene& scene);
    // The same at the end of a frame, kept from frame to frame: a frame in which nothing that
    // the layout reads changed costs a few comparisons per canvas.
    class FrameLayout {
    public:
        void Run(const Scene& scene);

    private:
        uint64_t treeEpoch_ = 0;
        uint64_t laidAt_ = 0;         // RectTransform::layoutGeneration() after the last full pass
        std::vector<Canvas*> roots_;  // of the active rectangles, this tree epoch
        std::vector<RectTransform*> loose_;  // active rectangles under no canvas
    };

    static void Reflect(Reflection<Canvas>& r);

private:
    // What the last ApplyPose worked from.
    uint64_t laidPoseVersion_ = ~uint64_t{0};
    Vec2 laidScreen_;
    float laidScale_ = 0.0f;
    Vec2 laidReference_;
    mutable uint64_t rootEpoch_ = 0;  // isRootCanvas, as of this tree epoch
    mutable bool isRoot_ = false;
};

}  // namespace aloft
