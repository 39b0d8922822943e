#pragma once

#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/ColorRamp.h"
#include "platform/core/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// A polyline drawn as a flat ribbon that always faces the camera (thermal markers, cables).
// Its colour at a point is the material's colour times `colorRamp` at the point's share of
// the line's length (0 at the first point, 1 at the last).
class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;           // false: positions are in the node's local frame
    float startWidth = 1.0f;             // metres, at the first point
    float endWidth = 1.0f;               // metres, at the last point
    ColorRamp colorRamp;                 // none: white
    std::shared_ptr<Material> material;  // none: unlit white
    bool loop = false;                   // joins the last point back to the first
    bool castShadows = true;
    bool receiveShadows = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows or shrinks the list; new points are at the origin.
    void SetPositionCount(int count);
    // Ignored for an index out of range.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    // The points in world coordinates (the loop's closing point not repeated).
    void GetWorldPositions(std::vector<Vec3>& out) const;
    // Width at a share 0..1 of the length.
    float WidthAt(float t) const { return startWidth + (endWidth - startWidth) * t; }

    static void Reflect(Reflection<LineRenderer>& r);
};

}  // namespace aloft
