#pragma once

#include <vector>

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class Graphic;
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

    void onLoad() override;

    // Every visible graphic of every layer, back to front: layers by ascending sortingOrder
    // (scene order among equals), within a layer in scene order (depth-first, children in
    // order). The renderer draws this list; pointer hits walk it from the end.
    static std::vector<Graphic*> DrawOrder(const Scene& scene);
    // Brings the node pose of every rectangle up to date (they are otherwise laid out when
    // asked), so that dumps and non-UI readers see current positions.
    static void LayoutAll(const Scene& scene);

    static void Reflect(Reflection<Canvas>& r);
};

}  // namespace aloft
