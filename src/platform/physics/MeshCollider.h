#pragma once

#include <memory>

#include "platform/physics/Collider.h"

namespace aloft {

class Mesh;

// The convex hull of a mesh: the assigned `mesh`, or else the mesh of the MeshRenderer on the
// same node. A mesh edited in place is not picked up; assign a new mesh instead.
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> mesh;  // none: the node's MeshRenderer mesh

    ShapeKey Key(Vec3 scale) const override;
    ShapeBuild MakeShape(Vec3 scale) const override;

    static void Reflect(Reflection<MeshCollider>& r);

private:
    const Mesh* SourceMesh() const;
};

}  // namespace aloft
