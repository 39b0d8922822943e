#include "systems/Rope.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Cancels a parent's scale axis by axis: (2, 1, 0.5) gives (0.5, 1, 2). A zero axis has no inverse
// and gives 1.
Vec3 Unscaled(Vec3 parentScale) {
    auto inverse = [](float s) { return s != 0.0f ? 1.0f / s : 1.0f; };
    return {inverse(parentScale.x), inverse(parentScale.y), inverse(parentScale.z)};
}

SpringJoint& AddLink(SceneNode& segment, RigidBody* to, Vec3 anchor) {
    auto& joint = segment.AddComponent<SpringJoint>();
    joint.connectedBody = to;
    joint.anchor = anchor;
    joint.spring = Rope::kJointSpring;
    joint.damper = Rope::kJointDamper;
    joint.solverIterations = Rope::kJointSolverIterations;
    return joint;
}

}  // namespace

void Rope::CreateSegMesh(float segLength, float segDia, SceneNode& obj) {
    const float h = segDia / 2.0f;
    const float l = segLength / 2.0f;
    auto mesh = std::make_shared<Mesh>();
    // Corners 0 to 3 are the -z end, 4 to 7 the +z end; the triangle indices below depend on this
    // order.
    mesh->vertices = {{-h, -h, -l}, {h, -h, -l}, {h, h, -l}, {-h, h, -l},
                      {-h, h, l},   {h, h, l},   {h, -h, l}, {-h, -h, l}};
    // Ends, top, +x side, -x side, bottom; each triple wound counter-clockwise seen from
    // outside, the renderer's front face.
    mesh->triangles = {0, 1, 2, 0, 2, 3, 2, 4, 3, 2, 5, 4, 1, 5, 2, 1, 6, 5,
                       0, 4, 7, 0, 3, 4, 5, 7, 4, 5, 6, 7, 0, 7, 6, 0, 6, 1};
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    auto& drawer = obj.AddComponent<MeshRenderer>();
    drawer.mesh = std::move(mesh);
    drawer.material = ropeMaterial;
}

void Rope::onStart() {
    if (length > static_cast<float>(kMaxSegments))
        Log::Warning(Str() << "Rope on '" << node().Path() << "': length " << length
                           << " segments taken as the most a rope builds, " << kMaxSegments);
    // Clamped before the cast: a float beyond the int range has no int value.
    const int n =
        static_cast<int>(std::trunc(std::clamp(length, 0.0f, static_cast<float>(kMaxSegments))));
    if (n < 1) return;
    SceneNode& self = node();
    const float segmentMass =
        density * res * std::numbers::pi_v<float> * diameter * diameter / 4.0f;
    std::vector<SceneNode*> segments;
    segments.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        SceneNode& seg = scene().CreateNode("Seg_" + std::to_string(i), &self);
        seg.SetLayer(self.layer());
        // The segments take the rope's turn but not its scale, so that each one's ends lie
        // along the chain whichever way the rope object faces.
        seg.SetLocalScale(Unscaled(self.lossyScale()));
        seg.SetLocalPosition({0.0f, 0.0f, -static_cast<float>(i) * res});
        CreateSegMesh(res, diameter, seg);
        auto& rb = seg.AddComponent<RigidBody>();
        rb.SetMass(segmentMass);
        rb.SetDrag(kSegmentDrag);
        rb.SetMaxAngularVelocity(kSegmentMaxSpin);
        ropeMass += segmentMass;
        auto& capsule = seg.AddComponent<CapsuleCollider>();
        capsule.radius = std::max(diameter / 2.0f, kMinColliderRadius);
        capsule.height = res;
        capsule.direction = 2;
        segments.push_back(&seg);
    }
    const Vec3 rear{0.0f, 0.0f, -res / 2.0f};
    const Vec3 front{0.0f, 0.0f, res / 2.0f};
    for (int j = 0; j < n; ++j) {
        SceneNode& seg = *segments[static_cast<size_t>(j)];
        if (j < n - 1)
            AddLink(seg, segments[static_cast<size_t>(j + 1)]->GetComponent<RigidBody>(), rear);
        else if (anchor_B)
            AddLink(seg, anchor_B.get(), rear);
        if (j == 0 && anchor_A) AddLink(seg, anchor_A.get(), front);
    }
}

void Rope::Reflect(Reflection<Rope>& r) {
    ALOFT_FIELD(r, anchor_A);
    ALOFT_FIELD(r, anchor_B);
    ALOFT_FIELD(r, ropeMaterial);
    ALOFT_FIELD(r, length).Range(0.0, kMaxSegments);
    // A segment of at most 100 m, 1 m thick and as dense as lead weighs under 1000 t: a chain
    // of them keeps finite forces in its 10000 N/m joints.
    ALOFT_FIELD(r, res).Range(0.01, 100.0);
    ALOFT_FIELD(r, diameter).Range(0.0001, 1.0);
    ALOFT_FIELD(r, density).Range(1.0, 20000.0);
    ALOFT_COMPUTED(r, ropeMass);
}

ALOFT_COMPONENT(Rope)

}  // namespace aloft
