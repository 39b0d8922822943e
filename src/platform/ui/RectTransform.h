#pragma once

#include <array>

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class Canvas;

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
// first), so it always follows the current fields and never lags a frame. Code that moves a
// UI node directly (SceneNode::SetPosition) is honoured: the next layout takes the new
// position into anchoredPosition. Before its first layout (a node just loaded, made or copied)
// anchoredPosition wins, so place a fresh copy with SetWorldPosition or anchoredPosition.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};  // pivot's offset from the anchor point, parent units
    Vec2 sizeDelta{100.0f, 100.0f};     // size beyond the anchors' span, own units
    Vec2 pivot{0.5f, 0.5f};             // 0..1 of this rectangle: the point it turns about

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

private:
    struct ParentRect {
        bool exists = false;
        Vec2 size;
        Vec2 min;  // lower-left corner relative to the parent node's origin
    };
    ParentRect FindParentRect();
    Vec2 LaidOutMin() const;  // rectMin() as of the last layout
    Canvas* DrivingCanvas() const;

    Vec2 size_{100.0f, 100.0f};  // as of the last layout
    Vec2 laidOutAt_;             // local x, y that layout last wrote
    bool laidOut_ = false;
};

}  // namespace aloft
