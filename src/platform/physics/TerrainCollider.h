#pragma once

#include "platform/physics/Collider.h"

namespace aloft {

class TerrainTile;

// The ground of the TerrainTile on the same node, as a Bullet height field that reads the
// tile's heights in place (no copy; the tile keeps them at one address for its life). Always
// static. Each grid quad is split along the diagonal from (i+1, j) to (i, j+1), as the tile's
// own height query does, so both agree.
class TerrainCollider : public Collider {
public:
    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;
    bool staticOnly() const override { return true; }

    static void Reflect(Reflection<TerrainCollider>& r);

private:
    const TerrainTile* Tile() const;
};

}  // namespace aloft
