#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class Canvas;
class SceneNode;

// The rectangle of a UI node, laid out in its parent's rectangle.
//
// The node's local pose IS the UI pose: layout writes the x and y of the node's local
// position (z is left alone); the node's local rotation (about z, degrees counter-clockwise,
// as Euler [0, 0, deg]) and local scale turn and scale the rectangle about its pivot. World
// positions and corners are therefore screen pixels (origin bottom-left, y up) below a canvas.
//
// Layout, with P the parent's rectangle (size Ps, its own pivot at the parent node's origin):
//   size          = Ps * (anchorMax - anchorMin) + sizeDelta
//   localPosition = P.min + Ps * (anchorMin + (anchorMax - anchorMin) * pivot) + anchoredPosition
// The parent rectangle is the parent node's RectTransform, or its root Canvas. With neither,
// the rectangle is sizeDelta and the node's position is left as it is. A RectTransform on a
// root canvas's node is driven by the canvas (the screen; its own fields are ignored).
//
// Layout is computed when asked (every getter below lays out this node and its ancestors
// first), so it always follows the current fields and never lags a frame; the canvases are also
// laid out at the end of every frame. A layout is kept until something it reads changes: the
// fields below (set through their setters, from code, a scene file or a timeline), the node's
// position moved by code, the screen size, the root canvas's scale fields or pose, or the tree
// (activity, enabled flags, parents, components, objects made or destroyed); a frame in which
// none of that changed costs no layout. Code that moves a UI node directly
// (SceneNode::SetPosition) is honoured: the next layout takes the new position into
// anchoredPosition. Before its first layout (a node just loaded, made or copied)
// anchoredPosition wins, so place a fresh copy with SetWorldPosition or anchoredPosition.
class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }  // 0..1 of the parent rectangle
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 anchoredPosition() const {
        return anchoredPosition_;
    }                                              // pivot's offset from the
                                                   // anchor point, parent units
    Vec2 sizeDelta() const { return sizeDelta_; }  // size beyond the anchors' span, own units
    Vec2 pivot() const { return pivot_; }  // 0..1 of this rectangle: the point it turns about
    void SetAnchorMin(Vec2 v) { Set(anchorMin_, v); }
    void SetAnchorMax(Vec2 v) { Set(anchorMax_, v); }
    void SetAnchoredPosition(Vec2 v) { Set(anchoredPosition_, v); }
    void SetSizeDelta(Vec2 v) { Set(sizeDelta_, v); }
    void SetPivot(Vec2 v) { Set(pivot_, v); }
    // The anchors' span along axis 0 (x) or 1 (y) only, as a slider's fill or a scrollbar's
    // handle moves.
    void SetAnchorsAlong(int axis, float min, float max);

    // Grows whenever any rectangle's layout may have changed; a layout made at one value holds
    // while it stays. Process-wide (main thread), so it only ever grows.
    static uint64_t layoutGeneration() { return generation_; }
    // Every layout is to be worked out again (a canvas's screen, scale or pose changed).
    static void InvalidateAll() { ++generation_; }
    // Layouts worked out so far (not those served as kept): what a quiet frame must not grow.
    static uint64_t layoutsWorkedOut() { return worked_; }
    // The root canvas this rectangle is laid out in (its own when it drives it), or null.
    Canvas* layoutRoot();

    // Lays out this node and its ancestors (writes only what changed).
    void Layout();

    // In the node's own units: size, and the rectangle's lower-left corner relative to the pivot.
    Vec2 rectSize();
    Vec2 rectMin();
    // The pivot in world (screen) pixels.
    Vec2 worldPosition();
    Vec2 worldScale();      // x and y of the node's lossy scale
    float worldRotation();  // degrees counter-clockwise about z, -180..180
    // Lower-left, upper-left, upper-right, lower-right, in world pixels.
    std::array<Vec2, 4> worldCorners();
    // A screen point in the rectangle's own frame, relative to the pivot (undoes rotation
    // and scale).
    Vec2 ScreenToLocal(Vec2 screenPoint);
    // A screen point as 0..1 of the rectangle (0, 0 at the lower-left corner); unclamped.
    Vec2 ScreenToNormalized(Vec2 screenPoint);
    // Edges included; respects rotation and scale.
    bool Contains(Vec2 screenPoint);
    // Moves the pivot to a screen point (sets anchoredPosition accordingly).
    void SetWorldPosition(Vec2 screenPoint);

    static void Reflect(Reflection<RectTransform>& r);

    // A rectangle made or gone changes the layout of what lies below it (and a new one may
    // take the memory of one that went).
    RectTransform() { InvalidateAll(); }
    ~RectTransform() override;

private:
    struct ParentRect {
        bool exists = false;
        Vec2 size;
        Vec2 min;  // lower-left corner relative to the parent node's origin
    };
    ParentRect FindParentRect();
    Vec2 LaidOutMin() const;  // rectMin() as of the last layout
    void Set(Vec2& field, Vec2 v) {
        if (field == v) return;
        field = v;
        InvalidateAll();
    }
    bool UpToDate();
    void RefreshTree();  // the cached neighbours below, for this tree epoch
    void PlaceNode(Vec3 local);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0.0f, 0.0f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 pivot_{0.5f, 0.5f};

    Vec2 size_{100.0f, 100.0f};  // as of the last layout
    Vec2 laidOutAt_;             // local x, y that layout last wrote
    bool laidOut_ = false;

    static uint64_t generation_;
    static uint64_t worked_;
    uint64_t validAt_ = 0;  // the generation of the last layout
    // Found once per tree epoch: the parent's rectangle, the parent's canvas when it is a root,
    // the root canvas on this node (this rectangle is then the screen), and the root above.
    uint64_t treeEpoch_ = 0;
    RectTransform* parentRect_ = nullptr;
    Canvas* parentCanvas_ = nullptr;
    Canvas* drivingCanvas_ = nullptr;
    Canvas* root_ = nullptr;
    SceneNode* watched_ = nullptr;  // the node whose moves count, while watched
};

}  // namespace aloft
