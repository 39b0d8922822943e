#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;
class BodyCore;
class WorldCore;

// How a body has moved since its step began: carries a pose taken then (a node's, which the
// physics writes back only after the step) to where the body is now, inside the step.
struct BodyMotion {
    Quat turn;  // world rotation since the step began
    Vec3 from;  // the body's centre of mass when the step began
    Vec3 to;    // and now
    Vec3 Point(Vec3 p) const { return to + turn * (p - from); }
    Quat Rotation(Quat q) const { return turn * q; }
};

// Works a flow force out again from its body's present motion. A fast body's step is split into
// substeps (see WorldCore), and a force that depends on the body's own motion (the air's on a
// wing) must follow that motion within the step, or an explicit step overshoots and flips it
// back and forth.
class FlowSource {
public:
    // The force (N, world) and its world point with the body moved by `moved`; false for none.
    virtual bool FlowForceNow(const BodyMotion& moved, Vec3& force, Vec3& point) = 0;

protected:
    ~FlowSource() = default;
};

// A rigid body of the physics world, made from the colliders on its node and on child nodes
// that have no body of their own. The physics writes the body's pose to the node after every
// step; a node moved by code carries its body along (velocity kept).
//
// Frames: centerOfMass, joint anchors and the like are in the node's local frame in metres,
// without the node's scale (bodies have none); collider sizes do scale with their nodes.
// Angular velocities are rad/s about world axes, positive in the sense of Quat::AngleAxis
// (left-handed: +about up turns forward towards right).
//
// Values enter through setters that refuse what would break the simulation (NaN, infinity,
// negative mass) with a warning, and clamp what is merely extreme, so no NaN ever reaches a node.
//
// The spin limit is each body's own: a joint between bodies of different limits is broken open
// when one of them is clamped, so give jointed parts the same maxAngularVelocity. A copy made
// with Scene::Instantiate takes the original's centre of mass as set.
class RigidBody : public Component {
public:
    enum class ForceMode {
        Force,           // newtons, over the next physics step
        Impulse,         // newton-seconds, at once
        VelocityChange,  // m/s (or rad/s) at once, whatever the mass
        Acceleration,    // m/s² over the next physics step, whatever the mass
    };

    static constexpr float kMinMass = 1e-4f;         // kg; smaller masses are raised to it
    static constexpr float kMaxLinearSpeed = 1e5f;   // m/s; faster bodies are slowed to it
    static constexpr float kMaxAngularSpeed = 1e5f;  // rad/s; top of maxAngularVelocity
    static constexpr float kMaxForce = 1e12f;        // N (or N·m, N·s); larger inputs are clamped
    // A fast body's flow forces are worked out again at least every this many metres of its
    // travel through the medium: the air's hold on a light tail outruns a 0.02 s step from
    // about 17 m/s, and an explicit step then flips its pitch back and forth.
    static constexpr float kFlowSubstepMetres = 0.2f;

    RigidBody();
    ~RigidBody() override;

    float mass() const { return mass_; }  // kg
    void SetMass(float kg);
    float drag() const { return drag_; }  // 1/s: v *= 1 / (1 + drag * dt) each step
    void SetDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }  // 1/s, as drag for the spin
    void SetAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // Moved by its node only (animation, code); pushes dynamic bodies, is never pushed.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);

    Vec3 velocity() const;  // m/s of the centre of mass
    void SetVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;  // rad/s, world
    void SetAngularVelocity(Vec3 radiansPerSecond);
    // The node's world pose; setting it teleports the body (velocity kept).
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);

    // Body-local centre of mass. Computed from the colliders (uniform density) until set; once
    // set it stays where it was set, whatever the colliders do later.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();  // back to the colliders' centroid
    bool centerOfMassSet() const { return comSet_; }
    Vec3 worldCenterOfMass() const;

    // Spin limit, rad/s, applied after the solver. 7 by default, as in common engines;
    // aircraft components raise it.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    // Mass-normalised kinetic energy (m²/s²) below which the body may fall asleep (after the
    // usual 2 s of rest). A threshold of 1e30 or more puts it to sleep at the next step.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float energyPerMass);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);  // N·m, world
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    // A force of the air (or any medium, moving at `mediumVelocity`, m/s) at a world point,
    // over the next physics step. The step scales all such forces on a body
    // together so that their impulse changes no point's velocity by more than its speed through
    // the medium, and adds no kinetic energy relative to it: an explicit step would otherwise
    // overshoot where the medium's hold on a light part outruns the step (very high dynamic
    // pressure) and make energy. Ordinary flight is far from either bound.
    // With a `source`, a fast step asks it again for each substep.
    void AddFlowForceAtPosition(Vec3 force, Vec3 worldPoint, Vec3 mediumVelocity = {},
                                FlowSource* source = nullptr);
    // Velocity of the body's material at a world point (m/s).
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    // Within a substep (a FlowSource's question): this body's own centre of mass and its
    // velocity where the body is now, `moved` from where the step began.
    Vec3 WorldCenterOfMassNow(const BodyMotion& moved) const;
    Vec3 VelocityNow(const BodyMotion& moved) const;
    // How much an impulse (N·s) at a world point would change the velocity there (m/s), with
    // the mass and inertia that move (a welded assembly's whole); zero when not simulated.
    Vec3 PointVelocityChange(Vec3 impulse, Vec3 worldPoint) const;

    bool IsSleeping() const;
    void WakeUp();

    void onLoad() override;
    void onDestroy() override;

    static void Reflect(Reflection<RigidBody>& r);

    // --- for physics/ only
    BodyCore* core() const { return core_.get(); }
    WorldCore* world() const { return world_; }
    // Forces and torques gathered since the last step (world, at the centre of mass).
    Vec3 pendingForce() const { return pendingForce_; }
    Vec3 pendingTorque() const { return pendingTorque_; }
    void ClearPending() {
        pendingForce_ = pendingTorque_ = Vec3{};
        flow_.clear();
    }
    // Substeps that this step's flow forces want for a step of dt: one per kFlowSubstepMetres
    // that a force point travels through its medium (1 without re-evaluable flow forces).
    int FlowSubstepsNeeded(float dt) const;
    // Before the first substep of h seconds: notes where the body starts and bounds the
    // gathered flow forces (see AddFlowForceAtPosition).
    void BeginFlowStep(float h);
    // Before each later substep: asks the flow sources again, then bounds as above.
    void RefreshFlowForces(float h);
    Vec3 assignedCenterOfMass() const { return com_; }  // meaningful when centerOfMassSet()
    // Dump values, refreshed after each step.
    void RefreshReadouts();

private:
    friend class WorldCore;
    // One warning per kind and body, so a bad value given every step does not flood the log.
    enum Warned : uint32_t {
        kWarnMass = 1u << 0,
        kWarnSmallMass = 1u << 1,
        kWarnForce = 1u << 2,
        kWarnDrag = 1u << 3,
        kWarnSpin = 1u << 4,
        kWarnSleep = 1u << 5,
        kWarnVelocity = 1u << 6,
        kWarnSpeed = 1u << 7,
        kWarnAngularVelocity = 1u << 8,
        kWarnPose = 1u << 9,
        kWarnCenterOfMass = 1u << 10,
    };
    // False, with a warning, when !ok.
    bool Accept(bool ok, Warned kind, const char* what);
    BodyCore* Built() const;  // builds the body now if it can; null when it is not in a world
    void AccumulateForce(Vec3 force, Vec3 torque, ForceMode mode);
    // atPoint: the torque already holds the force's moment about the Bullet body's centre.
    void AccumulateForce(BodyCore& core, Vec3 force, Vec3 torque, ForceMode mode, bool atPoint);
    static Vec3 BuiltCenterOfMass(const BodyCore& core);
    // The centre that forces turn the body about: the Bullet body's (a welded assembly's, for a
    // member), or the node's reckoning while the body waits to be rebuilt.
    Vec3 MovingCenterOfMass(const BodyCore& core) const;
    static Vec3 ClampForce(Vec3 v);

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float maxAngularVelocity_ = 7.0f;
    float sleepThreshold_ = 0.005f;
    Vec3 com_;
    bool comSet_ = false;
    Vec3 velocity_;         // until the body is built
    Vec3 angularVelocity_;  // until the body is built
    Vec3 pendingForce_, pendingTorque_;
    struct FlowForce {
        Vec3 force, torque;  // torque about the Bullet body's centre of mass
        Vec3 point;
        Vec3 relativeVelocity;
        Vec3 mediumVelocity;
        FlowSource* source = nullptr;  // valid for this step only (destruction is deferred)
    };
    void BoundFlowForces(float stepSeconds);
    std::vector<FlowForce> flow_;    // this step's, on the body that moves (a welded host)
    Vec3 otherForce_, otherTorque_;  // the step's pending forces that are not flow forces
    Vec3 flowFrom_;                  // the centre of mass when the step began
    Quat flowTurnFrom_;              // and the body's rotation
    uint32_t warned_ = 0;
    // Dump readouts.
    Vec3 worldCenterOfMass_;
    bool sleeping_ = false;

    WorldCore* world_ = nullptr;
    std::unique_ptr<BodyCore> core_;
};

}  // namespace aloft
