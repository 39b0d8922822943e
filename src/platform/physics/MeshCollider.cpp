#include "platform/physics/MeshCollider.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/BulletMath.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Volume and centroid of a closed convex hull, from tetrahedra fanned out of its first vertex.
void HullMassProperties(const btConvexHullComputer& hull, float& volume, btVector3& centroid) {
    volume = 0.0f;
    centroid.setZero();
    if (hull.vertices.size() == 0) return;
    const btVector3& apex = hull.vertices[0];
    btScalar total = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        while (e->getTargetVertex() != first->getSourceVertex()) {
            const btVector3& b = hull.vertices[e->getSourceVertex()];
            const btVector3& c = hull.vertices[e->getTargetVertex()];
            btScalar v = (a - apex).dot((b - apex).cross(c - apex)) / 6;
            total += v;
            weighted += (apex + a + b + c) * (v / 4);
            e = e->getNextEdgeOfFace();
        }
    }
    if (std::fabs(total) > 1e-12f) {
        volume = static_cast<float>(std::fabs(total));
        centroid = weighted / total;
        return;
    }
    // Flat: no volume; the middle of the points.
    for (int i = 0; i < hull.vertices.size(); ++i) centroid += hull.vertices[i];
    centroid /= static_cast<btScalar>(hull.vertices.size());
}

}  // namespace

const Mesh* MeshCollider::SourceMesh() const {
    if (mesh) return mesh.get();
    const MeshRenderer* renderer = node().GetComponent<MeshRenderer>();
    return renderer ? renderer->mesh.get() : nullptr;
}

Collider::ShapeKey MeshCollider::Key(Vec3 scale) const {
    const Mesh* m = SourceMesh();
    float count = m ? static_cast<float>(m->vertices.size()) : 0.0f;
    return {{count, scale.x, scale.y, scale.z}, m};
}

Collider::ShapeBuild MeshCollider::MakeShape(Vec3 scale) const {
    const Mesh* m = SourceMesh();
    if (!m || m->vertices.empty()) return {};
    std::vector<float> coords;
    coords.reserve(m->vertices.size() * 3);
    for (Vec3 v : m->vertices) {
        if (!v.IsFinite()) continue;
        Vec3 s = Vec3::Scale(v, scale);
        coords.insert(coords.end(), {s.x, s.y, s.z});
    }
    if (coords.empty()) return {};
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (size_t i = 0; i < coords.size(); i += 3) {
        lo.setMin(btVector3(coords[i], coords[i + 1], coords[i + 2]));
        hi.setMax(btVector3(coords[i], coords[i + 1], coords[i + 2]));
    }
    // Bullet rounds hulls by a margin outside their points: take the points in by as much, and
    // keep the margin to a tenth of the thinnest side, so the surface stays on the mesh's.
    const btVector3 half = (hi - lo) * 0.5f;
    const btScalar margin = std::clamp(std::min({half.x(), half.y(), half.z()}) * btScalar(0.1),
                                       btScalar(1e-4), btScalar(0.04));
    const int stride = 3 * static_cast<int>(sizeof(float)),
              count = static_cast<int>(coords.size() / 3);
    btConvexHullComputer full, hull;
    full.compute(coords.data(), stride, count, 0, 0);
    if (full.vertices.size() == 0) return {};
    float volume;
    btVector3 centroid;
    HullMassProperties(full, volume, centroid);  // of the mesh's own hull, not the shrunk one
    if (hull.compute(coords.data(), stride, count, margin, 0.25f) < 0 || hull.vertices.size() == 0)
        hull = full;  // flat: nothing to shrink
    // The shape is built around its centroid, so the body's centre of mass falls out right.
    auto* shape = new btConvexHullShape();
    for (int i = 0; i < hull.vertices.size(); ++i)
        shape->addPoint(hull.vertices[i] - centroid, false);
    shape->recalcLocalAabb();
    shape->setMargin(margin);
    return {shape, ToVec3(centroid), volume};
}

void MeshCollider::Reflect(Reflection<MeshCollider>& r) {
    r.Inherit<Collider>();
    ALOFT_FIELD(r, mesh);
}

ALOFT_COMPONENT(MeshCollider)

}  // namespace aloft
