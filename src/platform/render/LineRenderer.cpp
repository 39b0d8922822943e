/*
 * Gives bounds-checked access to a line's points and turns them into world coordinates, leaving
 * the stored points as they are.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>

#include "platform/scene/Reflection.h"

namespace aloft {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; cast unclamped, it would become a huge size.
    positions.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // An index out of range reads as the zero vector, which looks the same as a real point at the
    // origin.
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::GetWorldPositions(std::vector<Vec3>& out) const {
    // Clearing keeps the capacity, so a caller that reuses its vector avoids new allocations.
    out.clear();
    out.reserve(positions.size());
    for (Vec3 p : positions) out.push_back(useWorldSpace ? p : node().TransformPoint(p));
}

void LineRenderer::Reflect(Reflection<LineRenderer>& r) {
    ALOFT_FIELD(r, positions);
    ALOFT_FIELD(r, useWorldSpace);
    ALOFT_FIELD(r, startWidth);
    ALOFT_FIELD(r, endWidth);
    ALOFT_FIELD(r, colorRamp);
    ALOFT_FIELD(r, material);
    ALOFT_FIELD(r, loop);
    ALOFT_FIELD(r, castShadows);
    ALOFT_FIELD(r, receiveShadows);
}

ALOFT_COMPONENT(LineRenderer)

}  // namespace aloft
