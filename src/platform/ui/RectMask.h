#pragma once

#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;

// Clips everything below its node to its node's rectangle: what lies outside is neither
// drawn nor hit by the pointer (a scrolled list's viewport). The clip is the axis-aligned
// bounds of the rectangle in screen pixels, so the renderer can use a scissor box.
class RectMask : public Component {
public:
    // Clip box of a node: the intersection of the bounds of every enabled RectMask on its
    // ancestors (not on the node itself). False when nothing clips it.
    static bool ClipBounds(const SceneNode& node, Vec2& min, Vec2& max);
    // False when a mask above the node cuts the point away.
    static bool Passes(const SceneNode& node, Vec2 screenPoint);

    static void Reflect(Reflection<RectMask>& r);
};

}  // namespace aloft
