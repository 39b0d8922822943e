#pragma once

#include <array>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Mesh;
class SceneNode;

// The aerodynamics of one aircraft part. At load it measures the part's meshes (its own and
// those of its control surfaces) along its three local axes (0 = right, 1 = up, 2 = forward),
// picks the axis of largest area as the lift axis, derives lift and drag coefficients and
// builds the lift, drag and centre-of-pressure curves over the normalised angle of attack
// t = (angle between axis normal and air direction - 90) / 90. Every physics step it applies
// one force, the sum of the three axes' lift and drag, at the centre of pressure of its body.
//
// Choices made where the model leaves room:
// - Keys out of time order (a stubby part, aspect ratio below ~0.19, puts the post-stall keys
//   beyond +-1): the Curve sorts them by time when they are added, so key indices of the lift
//   curve may differ from the build order. Nothing reads the lift curve back by index.
// - Degenerate shapes never put NaN or infinity on a body: an axis of zero area gets aspect
//   ratio 0 (so it makes no lift: liftCoeff 0, no induced drag, stall time 1), a negative
//   aspect ratio (a negative aRGain) counts as 0, a zero lift-axis area gives deflection
//   gain 1, each force term that is not finite counts as 0, and a force point that is not
//   finite falls back to the body's centre of mass.
// - A missing mesh or body on the effector's node, or an authored control surface that is
//   none or carries no mesh, is a load error naming the node.
// - SetUpAerofoil starts its totals from zero, so running it again measures afresh instead of
//   adding the areas twice.
// - The mesh of a node is that of its first MeshRenderer with a mesh (enabled or not: a hidden
//   part still has a shape). Triangles with indices out of range are skipped.
class FluidEffector3 : public Component, public FlowSource {
public:
    // One measured surface: the effector's own node (record 0) or a control surface.
    struct AeroFoilSurface {
        std::array<float, 3> surfaceArea{};  // m², projected along the node's own x, y, z
        Handle<SceneNode> transform;

        static void Reflect(Reflection<AeroFoilSurface>& r);
    };

    static constexpr int numOfAxis = 3;
    static constexpr float maxForce = 1000000.0f;  // N, bound of each lift and drag magnitude
    static constexpr float pi = 3.14f;             // the value every formula here uses
    static constexpr float kinematicViscosity_Air = 1.81e-05f;  // m²/s; unused
    static constexpr float density_air = 1.225f;                // kg/m³
    static constexpr float densityFac = 0.6125f;                // half the air density
    static constexpr float centreOfPressureConst = 0.5f;
    static constexpr float infARStallAngle = 9.5f;  // degrees, at infinite aspect ratio
    static constexpr float flatPlateDragConst = 1.185f;
    static constexpr float flatePlateDragCoeff = 0.0147f;  // lift-axis drag per unit aspect ratio

    bool symmetricalAerofoil = true;  // symmetric curves, main lift coefficient x 0.9
    float crossLiftGain = 0.3f;       // unused
    float aRGain = 1.0f;              // scales the measured lift-axis aspect ratio
    float setAR = -1.0f;              // > 0: replaces the lift-axis aspect ratio
    float liftCoeff_Main = 1.5f;      // section lift coefficient before the span correction
    float liftCoeff_Secondary = 0.0f;
    float liftCoeff_Z = 0.0f;  // unused
    float dragCoeff_Frontal = 0.08f;
    float dragCoeff_Secondary = 0.08f;
    float dragCoeff_Main = flatPlateDragConst;
    Vec3 centerOfMassOffset;  // body-local centre of mass given to the body at load
    Handle<RigidBody> rb;     // the body on this node, found at load
    bool getCSFromChildren = true;
    std::vector<Handle<SceneNode>> controlSurface;
    bool drawDebug = false;  // unused
    float debugGain = 1.0f;  // unused
    Vec3 wind;               // m/s, world; written by the wind field
    Curve cpCurve;
    Curve liftCurve;
    Curve dragCurve;
    Vec3 boundExtents;  // half size of the combined box, effector-local
    Vec3 boundOffset;   // centre of the combined box, effector-local
    Vec3 cp;            // world point of the latest force
    Vec3 airVel;        // m/s, world, body velocity minus wind
    Vec3 airVelDir;
    float propArea = 0.0f;  // unused
    float airVelSqrMag = 0.0f;
    float inducedDragConst = 0.0f;
    Vec3 vector3_Zero;
    int numSurf = 0;
    int numLiftAxes = 0;  // unused
    int liftAxis = 0;
    std::array<float, 3> liftCoeff{};
    std::array<float, 3> dragCoeff{};
    std::array<float, 3> aspectRatio{};
    std::array<std::array<float, 2>, 3> ars{};  // both in-plane aspect ratios per axis
    std::array<float, 3> surfaceArea{};         // m², totals per axis
    std::vector<AeroFoilSurface> aeroFoilSurface;

    void onLoad() override;
    void onPhysicsStep() override;
    // The same force for a substep of a fast step, with the part where its body is now.
    bool FlowForceNow(const BodyMotion& moved, Vec3& force, Vec3& point) override;

    // Surfaces, combined box, areas, lift axis, aspect ratios, body set-up, coefficients.
    void SetUpAerofoil();
    // Lift and centre-of-pressure curves; needs the lift axis and its aspect ratio.
    void SetCurves();
    void SetDragCurveSimple();
    // Projected area (mesh units squared) of the triangles that face along `direction`.
    static float CalculateFacingArea(const Mesh& mesh, Vec3 direction);
    // The force of one axis from its summed normal; `main` marks the lift axis, which also
    // moves `cp`.
    Vec3 CalcForceOnAxis(Vec3 nrm, float addArea, float liftGain, float dragGain, bool main);

    static void Reflect(Reflection<FluidEffector3>& r);

private:
    // What the air does to one axis this step: the lift direction, the curve position
    // (-1..1, 0 edge-on) and the dynamic pressure times the axis's area.
    struct AxisAir {
        Vec3 across;
        float t = 0.0f;
        float q = 0.0f;
    };
    AxisAir AirOnAxis(const Vec3& nrm, float addArea) const;
    // `rotation` is this node's world rotation; `moved` carries the node's pose to its body's
    // present one within a step (none: as the node stands).
    Vec3 CentreOfPressure(float t, Quat rotation, const BodyMotion* moved = nullptr) const;
    // The step's force and its point; false when there is nothing to push.
    bool AirForce(const BodyMotion* moved, Vec3& force, Vec3& point);
    Vec3 AxisForce(const AxisAir& air, float liftGain, float dragGain, float extraDrag) const;
};

}  // namespace aloft
