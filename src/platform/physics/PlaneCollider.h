#pragma once

#include "platform/physics/Collider.h"

namespace aloft {

// Level ground without end: the plane through the node's origin (plus `center`) facing the
// node's up. Always static. It is the plain that the renderer draws around the terrain tiles,
// at world height 0 where the terrain's height queries put the ground outside every tile.
class PlaneCollider : public Collider {
public:
    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;
    bool staticOnly() const override { return true; }

    static void Reflect(Reflection<PlaneCollider>& r);
};

}  // namespace aloft
