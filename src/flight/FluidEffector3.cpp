#include "flight/FluidEffector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/core/Angles.h"
#include "platform/core/FastAtan.h"
#include "platform/core/LoadError.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {
namespace {

constexpr float kCpExtraDrag = 0.0033f;        // lift-axis drag on top of the curves
constexpr float kInducedEfficiency = 0.8f;     // span efficiency of the induced-drag term
constexpr float kCamberedStallOffset = 0.01f;  // a cambered section stalls later going negative
constexpr float kFrontalDragShare = 0.4f;

// Depth-first, children in scene order, active sub-trees only.
void CollectMeshNodes(const SceneNode& node, std::vector<Handle<SceneNode>>& out) {
    for (SceneNode* child : node.children()) {
        if (!child->activeSelf() || child->destroying()) continue;
        if (MeshRenderer::MeshOf(*child)) out.emplace_back(child);
        CollectMeshNodes(*child, out);
    }
}

// Span squared over area; an axis with no area has no aspect ratio to speak of.
float Ratio(float spanSquared, float area) {
    if (!(area > 0.0f)) return 0.0f;
    float r = spanSquared / area;
    return std::isfinite(r) ? r : 0.0f;
}

float FiniteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// NaN counts as no force; infinity stops at the bound.
float ClampMagnitude(float v) {
    const float m = FluidEffector3::maxForce;
    return v > m ? m : v < -m ? -m : v == v ? v : 0.0f;
}

// The node's right, up and forward in the world: the columns of its rotation matrix, from one
// walk up the parents instead of three.
std::array<Vec3, 3> AxesOf(Quat q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {Vec3{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)},
            Vec3{2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)},
            Vec3{2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)}};
}

}  // namespace

void FluidEffector3::onLoad() {
    SetUpAerofoil();
    SetCurves();
    SetDragCurveSimple();
}

void FluidEffector3::SetUpAerofoil() {
    SceneNode& self = node();
    const Mesh* ownMesh = MeshRenderer::MeshOf(self);
    RigidBody* body = self.GetComponent<RigidBody>();
    if (!ownMesh || !body)
        FailLoad("", "needs a MeshRenderer with a mesh and a RigidBody on its own node");

    // 1. Surface list.
    if (getCSFromChildren) {
        controlSurface.clear();
        CollectMeshNodes(self, controlSurface);
    }
    std::vector<const Mesh*> meshes{ownMesh};
    for (size_t i = 0; i < controlSurface.size(); ++i) {
        const Handle<SceneNode>& cs = controlSurface[i];
        const Mesh* m = cs ? MeshRenderer::MeshOf(*cs) : nullptr;
        if (!m)
            FailLoad(
                getCSFromChildren ? "getCSFromChildren" : "controlSurface/" + std::to_string(i),
                "control surface '" + (cs ? cs->Path() : std::string("none")) +
                    "' needs a MeshRenderer with a mesh");
        meshes.push_back(m);
    }
    numSurf = static_cast<int>(controlSurface.size()) + 1;
    aeroFoilSurface.assign(static_cast<size_t>(numSurf), AeroFoilSurface{});
    aeroFoilSurface[0].transform = &self;
    for (size_t i = 0; i < controlSurface.size(); ++i)
        aeroFoilSurface[i + 1].transform = controlSurface[i];

    // 2. Combined box, effector-local.
    Bounds own = ownMesh->bounds();
    Vec3 lo = own.min(), hi = own.max();
    for (size_t i = 1; i < meshes.size(); ++i) {
        const SceneNode& cs = *controlSurface[i - 1];
        for (Vec3 v : meshes[i]->vertices) {
            Vec3 p = self.InverseTransformPoint(cs.TransformPoint(v));
            if (!p.IsFinite()) continue;
            lo = Vec3::Min(lo, p);
            hi = Vec3::Max(hi, p);
        }
    }
    boundExtents = (hi - lo) * 0.5f;
    boundOffset = (hi + lo) * 0.5f;
    const Vec3 size = boundExtents * 2.0f;

    // 3-4. Areas along each mesh's own axes, in world units of the effector's scale.
    const float s = self.lossyScale().x;
    surfaceArea = {};
    for (size_t i = 0; i < meshes.size(); ++i) {
        std::array<float, 3>& area = aeroFoilSurface[i].surfaceArea;
        area[0] = s * s * CalculateFacingArea(*meshes[i], Vec3::Right());
        area[1] = s * s * CalculateFacingArea(*meshes[i], Vec3::Up());
        area[2] = s * s * CalculateFacingArea(*meshes[i], Vec3::Forward());
        surfaceArea[0] += area[0];
        surfaceArea[1] += area[1];
    }
    // Control surfaces add nothing to the frontal area.
    surfaceArea[2] = aeroFoilSurface[0].surfaceArea[2];

    // 5. Lift axis: the largest total, the lower index on a tie.
    liftAxis = 0;
    for (int k = 1; k < numOfAxis; ++k)
        if (surfaceArea[k] > surfaceArea[liftAxis]) liftAxis = k;

    // 6. Aspect ratios.
    const float sx2 = size.x * size.x, sy2 = size.y * size.y, sz2 = size.z * size.z;
    aspectRatio[0] = Ratio(sy2, surfaceArea[0]);
    aspectRatio[1] = Ratio(sx2, surfaceArea[1]);
    aspectRatio[2] = Ratio(sx2, surfaceArea[2]);
    ars[0] = {Ratio(sy2, surfaceArea[0]), Ratio(sz2, surfaceArea[0])};
    ars[1] = {Ratio(sx2, surfaceArea[1]), Ratio(sz2, surfaceArea[1])};
    ars[2] = {Ratio(sx2, surfaceArea[2]), Ratio(sy2, surfaceArea[2])};
    float& mainAR = aspectRatio[static_cast<size_t>(liftAxis)];
    if (setAR > 0.0f)
        mainAR = setAR;
    else
        mainAR *= aRGain;
    mainAR = std::max(FiniteOrZero(mainAR), 0.0f);

    // 7. Body.
    rb = body;
    body->SetMaxAngularVelocity(10000.0f);
    body->SetCenterOfMass(centerOfMassOffset);

    // 8. Coefficients.
    const float a = mainAR;
    const size_t l = static_cast<size_t>(liftAxis);
    liftCoeff = {};
    dragCoeff = {};
    inducedDragConst = a * pi * kInducedEfficiency;
    liftCoeff[l] =
        a > 0.0f ? FiniteOrZero(liftCoeff_Main / (liftCoeff_Main / (a * pi) + 1.0f)) : 0.0f;
    if (symmetricalAerofoil) liftCoeff[l] *= 0.9f;
    if (liftAxis == 0) {
        liftCoeff[1] = liftCoeff_Secondary;
        dragCoeff[1] = dragCoeff_Secondary;
    } else if (liftAxis == 1) {
        liftCoeff[0] = liftCoeff_Secondary;
        dragCoeff[0] = dragCoeff_Secondary;
    }
    dragCoeff[2] = dragCoeff_Frontal;
    dragCoeff[l] = dragCoeff_Main + a * flatePlateDragCoeff;
}

void FluidEffector3::SetCurves() {
    const float a = aspectRatio[static_cast<size_t>(liftAxis)];
    // Stall angle over 90: 9.5 degrees at infinite span, later for stubby parts, 90 at none.
    const float ts =
        a > 0.0f ? (90.0f - (90.0f - infARStallAngle) / (1.0f + 1.0f / (a * pi))) / 90.0f : 1.0f;
    const float b = symmetricalAerofoil ? ts : ts + kCamberedStallOffset;
    const float c = symmetricalAerofoil ? -1.0f : -0.75f;
    const float h = 0.85f + 0.3f * ts;
    liftCurve.SetKeys({{-1.0f, 0.0f, 1.0f, -1.0f},
                       {-1.5f * b, c * h, 1.0f, 0.0f},
                       {-b, c, 0.0f, 0.0f},
                       {ts, 1.0f, 0.0f, 0.0f},
                       {1.5f * ts, h, 0.0f, 1.0f},
                       {1.0f, 0.0f, -1.0f, 1.0f}});

    if (symmetricalAerofoil) {
        cpCurve.SetKeys({{-1.0f, 0.0f, 0.0f, 2.0f},
                         {-ts, 0.5f, 0.0f, 0.0f},
                         {0.0f, 0.49f, 0.0f, 0.0f},
                         {ts, 0.5f, 0.0f, 0.0f},
                         {1.0f, 0.0f, -2.0f, 0.0f}});
        return;
    }
    // The centre of pressure dips where the linear part of the lift curve crosses zero.
    // Taken from the stall keys as built (not by index: sorting may move keys).
    const float t2 = -b, y2 = c, t3 = ts, y3 = 1.0f;
    const float m = (y2 - y3) / (t2 - t3);
    const float y0 = y2 - t2 * m;
    const float tz = -0.666f * y0 / m;
    cpCurve.SetKeys({{-1.0f, 0.0f, 0.0f, 1.5f},
                     {-ts, 0.498f, 0.1f, 0.0f},
                     {tz, -0.5f, 0.0f, 0.0f},
                     {ts, 0.498f, 0.0f, -0.1f},
                     {1.0f, 0.0f, -1.5f, 0.0f}});
}

void FluidEffector3::SetDragCurveSimple() {
    dragCurve.SetKeys({{-1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}});
}

float FluidEffector3::CalculateFacingArea(const Mesh& mesh, Vec3 direction) {
    const Vec3 d = direction.Normalized();
    const std::vector<Vec3>& v = mesh.vertices;
    const size_t n = v.size();
    float sum = 0.0f;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const uint32_t i0 = mesh.triangles[i], i1 = mesh.triangles[i + 1],
                       i2 = mesh.triangles[i + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        const Vec3 c = Vec3::Cross(v[i2] - v[i0], v[i1] - v[i0]);
        const float f = Vec3::Dot(c, d);
        if (f > 0.0f) sum += f;
    }
    return FiniteOrZero(sum * 0.5f);
}

void FluidEffector3::onPhysicsStep() {
    RigidBody* body = rb.get();
    Vec3 force, point;
    // Bounded with the body's other air forces: at extreme dynamic pressure one explicit step
    // would push the part past the air's velocity and make energy. A fast step asks again.
    if (body && AirForce(nullptr, force, point))
        body->AddFlowForceAtPosition(force, point, wind, this);
}

bool FluidEffector3::FlowForceNow(const BodyMotion& moved, Vec3& force, Vec3& point) {
    return AirForce(&moved, force, point);
}

bool FluidEffector3::AirForce(const BodyMotion* moved, Vec3& force, Vec3& point) {
    RigidBody* body = rb.get();
    if (!body || aeroFoilSurface.empty()) return false;

    // Summed normals: a deflected surface tilts and shortens its axis's sum. The surfaces are
    // this node and its children: their rotations follow from this node's without a walk.
    const SceneNode& self = node();
    const Quat selfRotation = moved ? moved->Rotation(self.rotation()) : self.rotation();
    Vec3 n[numOfAxis];
    for (const AeroFoilSurface& surf : aeroFoilSurface) {
        const SceneNode* t = surf.transform.get();
        if (!t) continue;
        const Quat r = t == &self             ? selfRotation
                       : t->parent() == &self ? selfRotation * t->localRotation()
                       : moved                ? moved->Rotation(t->rotation())
                                              : t->rotation();
        const std::array<Vec3, 3> axes = AxesOf(r);
        for (int k = 0; k < numOfAxis; ++k)
            n[k] += axes[static_cast<size_t>(k)] * surf.surfaceArea[static_cast<size_t>(k)];
    }

    const int lAxis = std::clamp(liftAxis, 0, numOfAxis - 1);
    const float mainArea = surfaceArea[static_cast<size_t>(lAxis)];
    const float dA = FiniteOrZero(std::fabs(mainArea - n[lAxis].Length()));
    const float g = mainArea > 0.0f ? FiniteOrZero(1.0f + dA / mainArea) : 1.0f;

    airVel = (moved ? body->VelocityNow(*moved) : body->velocity()) - wind;
    airVelDir = airVel.Normalized();
    airVelSqrMag = airVel.SqrLength();

    AxisAir air[numOfAxis];
    for (int k = 0; k < numOfAxis; ++k) air[k] = AirOnAxis(n[k], k == 2 ? dA : 0.0f);
    cp = CentreOfPressure(air[lAxis].t, selfRotation, moved);

    force = vector3_Zero;
    for (int k = 0; k < numOfAxis; ++k) {
        const size_t ki = static_cast<size_t>(k);
        const float liftGain = liftCoeff[ki] * (k == lAxis ? g : 1.0f);
        const float dragGain = dragCoeff[ki] * (k == 2 ? kFrontalDragShare * g : 1.0f);
        force += AxisForce(air[k], liftGain, dragGain, k == lAxis ? kCpExtraDrag : 0.0f);
    }
    if (!force.IsFinite()) return false;
    point = cp.IsFinite() ? cp
            : moved       ? body->WorldCenterOfMassNow(*moved)
                          : body->worldCenterOfMass();
    return true;
}

Vec3 FluidEffector3::CalcForceOnAxis(Vec3 nrm, float addArea, float liftGain, float dragGain,
                                     bool main) {
    const AxisAir air = AirOnAxis(nrm, addArea);
    float d0 = 0.0f;
    if (main) {
        cp = CentreOfPressure(air.t, node().rotation());
        d0 = kCpExtraDrag;
    }
    return AxisForce(air, liftGain, dragGain, d0);
}

[[gnu::always_inline]] inline FluidEffector3::AxisAir FluidEffector3::AirOnAxis(
    const Vec3& nrm, float addArea) const {
    // The part of the normal across the motion. airVelDir is a unit vector or zero, so the
    // double cross product is as long as the single one.
    const Vec3 across = Vec3::Cross(nrm, airVelDir);
    const float acrossLength = across.Length();
    const float nrmLength = nrm.Length();
    AxisAir air;
    air.across =
        acrossLength > 1e-5f ? Vec3::Cross(airVelDir, across) * (1.0f / acrossLength) : Vec3{};
    // atan2 of |cross| and dot: exact near 0 and 180 degrees, and never NaN.
    const float angle =
        nrmLength < 1e-15f ? 0.0f : FastAtan2(acrossLength, Vec3::Dot(nrm, airVelDir)) * kDegPerRad;
    // Positive when the air strikes the face opposite the normal.
    air.t = (angle - 90.0f) * (1.0f / 90.0f);
    air.q = airVelSqrMag * (nrmLength + addArea) * densityFac;
    return air;
}

Vec3 FluidEffector3::CentreOfPressure(float t, Quat rotation, const BodyMotion* moved) const {
    const float e = cpCurve.Evaluate(t);
    const Vec3 dir = (Quat::Inverse(rotation) * airVel).Normalized();
    // The local up component of the air's direction plays no part.
    const Vec3 p = boundOffset + Vec3{dir.x * boundExtents.x, 0.0f, dir.z * boundExtents.z} *
                                     (centreOfPressureConst * e);
    return moved ? moved->Point(node().TransformPoint(p)) : node().TransformPoint(p);
}

[[gnu::always_inline]] inline Vec3 FluidEffector3::AxisForce(const AxisAir& air, float liftGain,
                                                             float dragGain,
                                                             float extraDrag) const {
    const float cl = liftCurve.Evaluate(air.t) * liftGain;
    const float induced = inducedDragConst > 0.0f ? cl * cl / inducedDragConst : 0.0f;
    const float lift = ClampMagnitude(air.q * cl);
    const float drag =
        ClampMagnitude(air.q * (extraDrag + induced + dragCurve.Evaluate(air.t) * dragGain));
    return air.across * lift - airVelDir * drag;
}

void FluidEffector3::AeroFoilSurface::Reflect(Reflection<AeroFoilSurface>& r) {
    ALOFT_FIELD(r, surfaceArea);
    ALOFT_FIELD(r, transform);
}

void FluidEffector3::Reflect(Reflection<FluidEffector3>& r) {
    ALOFT_FIELD(r, symmetricalAerofoil);
    ALOFT_FIELD(r, crossLiftGain);
    ALOFT_FIELD(r, aRGain);
    ALOFT_FIELD(r, setAR);
    ALOFT_FIELD(r, liftCoeff_Main);
    ALOFT_FIELD(r, liftCoeff_Secondary);
    ALOFT_FIELD(r, liftCoeff_Z);
    ALOFT_FIELD(r, dragCoeff_Frontal);
    ALOFT_FIELD(r, dragCoeff_Secondary);
    ALOFT_FIELD(r, dragCoeff_Main);
    ALOFT_FIELD(r, centerOfMassOffset);
    ALOFT_COMPUTED(r, rb);
    ALOFT_FIELD(r, getCSFromChildren);
    ALOFT_FIELD(r, controlSurface);
    ALOFT_FIELD(r, drawDebug);
    ALOFT_FIELD(r, debugGain);
    ALOFT_FIELD(r, wind);
    ALOFT_COMPUTED(r, cpCurve);
    ALOFT_COMPUTED(r, liftCurve);
    ALOFT_COMPUTED(r, dragCurve);
    ALOFT_COMPUTED(r, boundExtents);
    ALOFT_COMPUTED(r, boundOffset);
    ALOFT_COMPUTED(r, cp);
    ALOFT_COMPUTED(r, airVel);
    ALOFT_COMPUTED(r, airVelDir);
    ALOFT_FIELD(r, propArea);
    ALOFT_COMPUTED(r, airVelSqrMag);
    ALOFT_COMPUTED(r, inducedDragConst);
    ALOFT_FIELD(r, vector3_Zero);
    ALOFT_COMPUTED(r, numSurf);
    ALOFT_FIELD(r, numLiftAxes);
    ALOFT_COMPUTED(r, liftAxis);
    ALOFT_COMPUTED(r, liftCoeff);
    ALOFT_COMPUTED(r, dragCoeff);
    ALOFT_COMPUTED(r, aspectRatio);
    ALOFT_COMPUTED(r, ars);
    ALOFT_COMPUTED(r, surfaceArea);
    ALOFT_COMPUTED(r, aeroFoilSurface);
}

ALOFT_COMPONENT(FluidEffector3)

}  // namespace aloft
