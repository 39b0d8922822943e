/*
 * Computes the clip box by walking up from a node's parent and narrowing the box at each enabled
 * mask that has a rectangle. Passes tests a point against that same box.
 */
#include "platform/ui/RectMask.h"

#include <algorithm>

#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

bool RectMask::ClipBounds(const SceneNode& node, Vec2& min, Vec2& max) {
    bool any = false;
    for (const SceneNode* n = node.parent(); n; n = n->parent()) {
        RectMask* mask = n->GetComponent<RectMask>();
        RectTransform* rect = n->GetComponent<RectTransform>();
        if (!mask || !mask->enabled() || !rect) continue;
        // Starts inside out, so the first corner sets both bounds; taking all four covers a
        // rotated rectangle.
        Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (Vec2 c : rect->worldCorners()) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
        }
        if (any) {
            // Masks spanning x 0..100 and 60..200 leave 60..100. Disjoint masks leave min above
            // max, a box that Passes rejects for every point.
            min = {std::max(min.x, lo.x), std::max(min.y, lo.y)};
            max = {std::min(max.x, hi.x), std::min(max.y, hi.y)};
        } else {
            min = lo;
            max = hi;
            any = true;
        }
    }
    return any;
}

bool RectMask::Passes(const SceneNode& node, Vec2 p) {
    Vec2 lo, hi;
    if (!ClipBounds(node, lo, hi)) return true;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void RectMask::Reflect(Reflection<RectMask>&) {}

ALOFT_COMPONENT(RectMask)

}  // namespace aloft
