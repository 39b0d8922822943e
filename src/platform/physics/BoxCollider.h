#pragma once

#include "platform/physics/Collider.h"

namespace aloft {

// A box centred on `center`, along the node's axes.
class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::One();  // metres, local (scaled by the node)

    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;

    static void Reflect(Reflection<BoxCollider>& r);
};

}  // namespace aloft
