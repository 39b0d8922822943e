#include "platform/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/physics/BulletMath.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {

const TerrainTile* TerrainCollider::Tile() const {
    const TerrainTile* tile = node().GetComponent<TerrainTile>();
    return tile && tile->built() && tile->samplesX() >= 2 && tile->samplesZ() >= 2 ? tile : nullptr;
}

Collider::ShapeKey TerrainCollider::Key(Vec3) const {
    // The tile's heights never change once built; its extent can.
    const TerrainTile* tile = Tile();
    if (!tile) return {};
    return {{static_cast<float>(tile->samplesX()), static_cast<float>(tile->samplesZ()),
             tile->size.x, tile->size.z, tile->minHeight(), tile->maxHeight()},
            tile->heights().data()};
}

Collider::ShapeBuild TerrainCollider::MakeShape(Vec3) const {
    const TerrainTile* tile = Tile();
    if (!tile || !tile->size.IsFinite()) return {};
    const int w = tile->samplesX(), l = tile->samplesZ();
    const float lo = tile->minHeight(), hi = tile->maxHeight();
    // Reads the tile's samples in place, [j * w + i] with i along x and j along z.
    auto* field = new btHeightfieldTerrainShape(w, l, tile->heights().data(), lo, hi, 1, false);
    const float dx = tile->size.x / static_cast<float>(w - 1),
                dz = tile->size.z / static_cast<float>(l - 1);
    field->setLocalScaling(btVector3(dx, 1.0f, dz));
    field->buildAccelerator();
    // Bullet centres the field on its bounding box; the tile's corner is the node origin.
    Vec3 offset{0.5f * tile->size.x, 0.5f * (lo + hi), 0.5f * tile->size.z};
    return {field, offset, 0.0f};
}

void TerrainCollider::Reflect(Reflection<TerrainCollider>& r) {
    r.Inherit<Collider>();
}

ALOFT_COMPONENT(TerrainCollider)

}  // namespace aloft
