#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Material;
class RigidBody;
class SceneNode;

// Builds a rope at start: a chain of `length` segments of `res` metres ("Seg_0", "Seg_1", ...,
// children of this node) running back along the node's -z axis from its origin, each a rigid
// body drawn as a thin box, joined end to end by stiff spring joints. Either end can be fastened
// to a body of the scene (a tow hook, a winch, a load). The rope is never rebuilt or resized.
class Rope : public Component {
public:
    static constexpr float kJointSpring = 10000.0f;  // N/m between neighbouring segments
    static constexpr float kJointDamper = 100.0f;    // N per m/s
    static constexpr float kSegmentDrag = 0.3f;      // 1/s
    // A chain of springs takes many sweeps of the solver to settle: at the usual 10 a line of
    // 30 light segments under a 20 N pull opened its joints by 10 to 30 cm.
    static constexpr int kJointSolverIterations = 40;
    // A thin line's colliders are made at least this thick (metres of radius): a millimetre
    // capsule falls through the ground in one step and the chain tears apart on the way back.
    static constexpr float kMinColliderRadius = 0.05f;
    // rad/s. A thin segment rolling on the ground spins fast about its length, and a body's
    // spin limit, once reached, lets its joints go: the usual 7 rad/s would tear the line.
    static constexpr float kSegmentMaxSpin = 1000.0f;
    // The most segments a rope builds: a line far longer than any winch's, at any resolution.
    static constexpr int kMaxSegments = 1000;

    Handle<RigidBody> anchor_A;  // fastened to Seg_0's front end; none leaves it free
    Handle<RigidBody> anchor_B;  // fastened to the last segment's rear end; none leaves it free
    std::shared_ptr<Material> ropeMaterial;  // none: the default grey
    float length = 10.0f;    // number of segments: its whole part is used, below 1 builds none
    float res = 1.0f;        // metres of one segment
    float diameter = 0.05f;  // metres
    float density = 900.0f;  // kg/m³
    float ropeMass = 0.0f;   // kg of all segments, summed while building

    // Gives `obj` a box mesh of segDia x segDia x segLength (x, y, z) centred on its origin,
    // drawn with ropeMaterial.
    void CreateSegMesh(float segLength, float segDia, SceneNode& obj);

    void onStart() override;

    static void Reflect(Reflection<Rope>& r);
};

}  // namespace aloft
