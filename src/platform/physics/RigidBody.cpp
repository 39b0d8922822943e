/*
 * Turns the forces and velocities that components give into motion of a Bullet body. Forces and
 * accelerations add up in pendingForce_ and pendingTorque_ for the next step, while impulses and
 * velocity changes act on the Bullet body at once. A part welded into an assembly shares the
 * assembly's Bullet body, so its gathered forces go to the host's owner and its velocity is worked
 * out from the assembly's. Flow forces are also recorded one by one in flow_: BeginFlowStep must
 * run before RefreshFlowForces, and both end by scaling those forces within bounds.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

RigidBody::RigidBody() = default;

// The destructor unregisters as onDestroy does, so a body deleted without that hook still leaves
// its world. One that was never registered has a null world_ and skips this.
RigidBody::~RigidBody() {
    if (world_) world_->Unregister(*this);
}

// Nothing in this class assigns world_ or core_: that is left to WorldCore, its friend, so every
// method must cope with both being null.
void RigidBody::onLoad() {
    PhysicsWorld::Of(scene()).core().Register(*this);
}

void RigidBody::onDestroy() {
    if (world_) world_->Unregister(*this);
}

// Returns ok unchanged, so a setter can refuse on false. Setters that clamp instead call it with
// false just for the warning and ignore the result. Kinds can be shared: a bad drag silences a
// later warning about angularDrag.
bool RigidBody::Accept(bool ok, Warned kind, const char* what) {
    if (ok) return true;
    if (!(warned_ & kind)) {
        warned_ |= kind;
        Log::Warning(Str() << "RigidBody on '" << node().Path() << "': " << what);
    }
    return false;
}

// Builds on demand even from const getters, hence the cast; a force added before the first step
// therefore already finds mass and inertia to work with.
BodyCore* RigidBody::Built() const {
    if (!world_) return nullptr;
    return world_->EnsureBuilt(const_cast<RigidBody&>(*this));
}

// --- tuning

void RigidBody::SetMass(float kg) {
    if (!Accept(std::isfinite(kg) && kg >= 0.0f, kWarnMass,
                "mass must be a positive number; refused, mass kept"))
        return;
    // Zero passes the check above and is raised here, so the mass is never zero and its inverse
    // stays finite.
    if (kg < kMinMass) {
        Accept(false, kWarnSmallMass, "mass below 0.0001 kg raised to 0.0001 kg");
        kg = kMinMass;
    }
    mass_ = kg;
}

// Like the other tuning setters, this only stores the value; it neither touches the Bullet body
// nor marks it dirty.
void RigidBody::SetDrag(float perSecond) {
    if (Accept(std::isfinite(perSecond) && perSecond >= 0.0f, kWarnDrag,
               "drag must be 0 or more; refused"))
        drag_ = perSecond;
}

void RigidBody::SetAngularDrag(float perSecond) {
    if (Accept(std::isfinite(perSecond) && perSecond >= 0.0f, kWarnDrag,
               "angularDrag must be 0 or more; refused"))
        angularDrag_ = perSecond;
}

void RigidBody::SetUseGravity(bool on) {
    useGravity_ = on;
}

void RigidBody::SetIsKinematic(bool on) {
    isKinematic_ = on;
}

// Only NaN and negatives are refused. Infinity is a valid way to ask for no limit and is stored as
// 100000 rad/s.
void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
    if (Accept(!std::isnan(radiansPerSecond) && radiansPerSecond >= 0.0f, kWarnSpin,
               "maxAngularVelocity must be 0 or more; refused"))
        maxAngularVelocity_ = std::min(radiansPerSecond, kMaxAngularSpeed);
}

// Infinity is accepted here too, and stored as the largest finite float so that later arithmetic
// stays finite.
void RigidBody::SetSleepThreshold(float energyPerMass) {
    if (Accept(!std::isnan(energyPerMass) && energyPerMass >= 0.0f, kWarnSleep,
               "sleepThreshold must be 0 or more; refused"))
        sleepThreshold_ = std::min(energyPerMass, std::numeric_limits<float>::max());
}

// --- state

Vec3 RigidBody::velocity() const {
    // Until the body is built, the value last set is the answer.
    if (!core_ || !core_->built()) return velocity_;
    const btRigidBody& body = core_->body();
    if (!core_->welded()) return ToVec3(body.getLinearVelocity());
    // A welded part moves with its assembly: the velocity of its own centre of mass.
    return ToVec3(body.getLinearVelocity() +
                  body.getAngularVelocity().cross(core_->OwnCenterOfMassWorld() -
                                                  body.getCenterOfMassPosition()));
}

void RigidBody::SetVelocity(Vec3 v) {
    if (!Accept(v.IsFinite(), kWarnVelocity, "velocity must be finite; refused")) return;
    if (v.SqrLength() > kMaxLinearSpeed * kMaxLinearSpeed) {
        Accept(false, kWarnSpeed, "velocity above 100000 m/s clamped");
        v = Vec3::ClampMagnitude(v, kMaxLinearSpeed);
    }
    // Stored in every case, so an unbuilt body keeps it; a kinematic body gets no further than
    // this.
    velocity_ = v;
    if (core_ && core_->built() && !isKinematic_) {
        btRigidBody& body = core_->body();
        btVector3 shared = ToBt(v);
        // The inverse of velocity(): the spin's share at this part's centre is taken off, so that
        // reading the velocity back gives v. The whole assembly changes speed with it.
        if (core_->welded())
            shared -= body.getAngularVelocity().cross(core_->OwnCenterOfMassWorld() -
                                                      body.getCenterOfMassPosition());
        body.setLinearVelocity(shared);
        // Setting zero does not wake a sleeping body, so code that zeroes the velocity each step
        // lets it rest.
        if (v != Vec3{}) body.activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (core_ && core_->built()) return ToVec3(core_->body().getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!Accept(w.IsFinite(), kWarnAngularVelocity, "angularVelocity must be finite; refused"))
        return;
    // maxAngularVelocity applies after the next solve, so field order in a file does not matter.
    w = Vec3::ClampMagnitude(w, kMaxAngularSpeed);
    // The stored value is cut only at the global cap, not at this body's maxAngularVelocity.
    angularVelocity_ = w;
    if (core_ && core_->built() && !isKinematic_) {
        core_->body().setAngularVelocity(ToBt(w));
        if (w != Vec3{}) core_->body().activate(true);
    }
}

Vec3 RigidBody::position() const {
    return node().position();
}

void RigidBody::SetPosition(Vec3 world) {
    if (!Accept(world.IsFinite(), kWarnPose, "position must be finite; refused")) return;
    node().SetPosition(world);
    // The node moves first and the body is then placed to match at once, instead of at the next
    // step. Kinematic bodies follow their node anyway.
    if (core_ && core_->built() && core_->simulated() && !isKinematic_) core_->PlaceAtNode();
}

Quat RigidBody::rotation() const {
    return node().rotation();
}

void RigidBody::SetRotation(Quat world) {
    bool finite = std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z) &&
                  std::isfinite(world.w);
    if (!Accept(finite, kWarnPose, "rotation must be finite; refused")) return;
    node().SetRotation(world);
    if (core_ && core_->built() && core_->simulated() && !isKinematic_) core_->PlaceAtNode();
}

// A centre that was set wins without building anything; otherwise the colliders' centroid needs a
// built body, and zero stands in when there is no world.
Vec3 RigidBody::centerOfMass() const {
    if (comSet_) return com_;
    if (BodyCore* core = Built()) return core->centerOfMass();
    return Vec3{};
}

void RigidBody::SetCenterOfMass(Vec3 local) {
    if (!Accept(local.IsFinite(), kWarnCenterOfMass, "centerOfMass must be finite; refused"))
        return;
    com_ = local;
    comSet_ = true;
    // Marks the body for rebuilding. Until then worldCenterOfMass() reckons from the node, so the
    // new centre counts at once.
    if (core_) core_->dirty = true;
}

void RigidBody::ResetCenterOfMass() {
    comSet_ = false;
    if (core_) core_->dirty = true;
}

Vec3 RigidBody::worldCenterOfMass() const {
    // The body frame may be out of date (a collider just changed): ask the node.
    if (BodyCore* core = Built(); core && !core->dirty && !core->welded())
        return BuiltCenterOfMass(*core);
    // Node scale is left out on purpose, as centerOfMass is in metres. An unrotated node at (0,
    // 10, 0) with centre (0, 0, 1) gives (0, 10, 1), whatever its scale.
    return node().position() + node().rotation() * centerOfMass();
}

// A welded part gets the assembly's centre even while dirty, because that is the point its forces
// turn the assembly about.
Vec3 RigidBody::MovingCenterOfMass(const BodyCore& core) const {
    return core.dirty && !core.welded() ? worldCenterOfMass() : BuiltCenterOfMass(core);
}

Vec3 RigidBody::BuiltCenterOfMass(const BodyCore& core) {
    // When code has moved the node, Bullet's pose lags behind, so the centre comes from the pose
    // the node calls for.
    if (core.NodeMoved()) return ToVec3((core.TargetFromNode()).getOrigin());
    return ToVec3(core.body().getCenterOfMassPosition());
}

// Adds spin times lever arm to the centre's velocity: 2 rad/s about up, 3 m to the side, adds 6
// m/s. A non-finite point gives zero.
Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    if (!worldPoint.IsFinite()) return Vec3{};
    return velocity() + Vec3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 RigidBody::WorldCenterOfMassNow(const BodyMotion& moved) const {
    // A welded part's own centre reads from its node, which the step has not moved yet; a body
    // of its own reads Bullet's, which it has.
    BodyCore* core = Built();
    if (core && !core->dirty && !core->welded()) return worldCenterOfMass();
    // The centre read here belongs to the start of the step, so it is carried along by the body's
    // motion since then.
    return moved.Point(worldCenterOfMass());
}

Vec3 RigidBody::VelocityNow(const BodyMotion& moved) const {
    BodyCore* core = Built();
    // A body of its own needs no correction, as Bullet's velocity is already the present one. For
    // a welded part, velocity() would mix a present spin with an old centre.
    if (!core || !core->welded()) return velocity();
    const btRigidBody& body = core->body();
    return ToVec3(body.getLinearVelocity() +
                  body.getAngularVelocity().cross(ToBt(WorldCenterOfMassNow(moved)) -
                                                  body.getCenterOfMassPosition()));
}

Vec3 RigidBody::PointVelocityChange(Vec3 impulse, Vec3 worldPoint) const {
    BodyCore* core = Built();
    if (!core || isKinematic_ || !impulse.IsFinite() || !worldPoint.IsFinite()) return Vec3{};
    const btRigidBody& body = core->body();
    const btVector3 r = ToBt(worldPoint) - body.getCenterOfMassPosition();
    const btVector3 j = ToBt(impulse);
    // The first term is the push, the second the turn it causes, seen at the same point. Through
    // the centre r × j is zero: 10 N·s on 2 kg gives 5 m/s.
    return ToVec3(j * body.getInvMass() + (body.getInvInertiaTensorWorld() * r.cross(j)).cross(r));
}

bool RigidBody::IsSleeping() const {
    return core_ && core_->built() && core_->simulated() &&
           core_->body().getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
    if (core_ && core_->built()) core_->body().activate(true);
}

// Copies the values into plain fields for the dump. A body that is not simulated keeps its last
// centre but reads as not sleeping.
void RigidBody::RefreshReadouts() {
    sleeping_ = IsSleeping();
    if (core_ && core_->built() && core_->simulated())
        worldCenterOfMass_ = core_->welded() ? ToVec3(core_->OwnCenterOfMassWorld())
                                             : ToVec3(core_->body().getCenterOfMassPosition());
}

// --- forces

Vec3 RigidBody::ClampForce(Vec3 v) {
    // Limits the length and keeps the direction; torques use the same cap.
    return Vec3::ClampMagnitude(v, kMaxForce);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!Accept(force.IsFinite(), kWarnForce, "a force that is not a finite number was refused"))
        return;
    AccumulateForce(ClampForce(force), Vec3{}, mode);
}

void RigidBody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    if (!Accept(localForce.IsFinite(), kWarnForce,
                "a force that is not a finite number was refused"))
        return;
    // Clamped after the rotation, so the limit holds for the world vector that is accumulated.
    AccumulateForce(ClampForce(node().rotation() * localForce), Vec3{}, mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!Accept(force.IsFinite() && worldPoint.IsFinite(), kWarnForce,
                "a force or point that is not a finite number was refused"))
        return;
    if (isKinematic_) return;
    // The force step of every aerodynamic part lands here: look the body up once.
    BodyCore* core = Built();
    if (!core) return;
    force = ClampForce(force);
    // The lever arm must start at the centre that Bullet turns the body about. With the part's own
    // centre, a welded wing would give the assembly the wrong torque.
    const Vec3 com = MovingCenterOfMass(*core);
    AccumulateForce(*core, force, ClampForce(Vec3::Cross(worldPoint - com, force)), mode, true);
}

void RigidBody::AddFlowForceAtPosition(Vec3 force, Vec3 worldPoint, Vec3 mediumVelocity,
                                       FlowSource* source) {
    if (!Accept(force.IsFinite() && worldPoint.IsFinite(), kWarnForce,
                "a force or point that is not a finite number was refused"))
        return;
    if (isKinematic_) return;
    BodyCore* core = Built();
    if (!core) return;
    force = ClampForce(force);
    const Vec3 com = MovingCenterOfMass(*core);
    const Vec3 torque = ClampForce(Vec3::Cross(worldPoint - com, force));
    // The force enters the pending sum like any other; the record below lets the bounding step
    // tell its share apart and take some of it back.
    AccumulateForce(*core, force, torque, ForceMode::Force, true);
    // A zero force with a source is still recorded, since the source may give a real force in a
    // later substep.
    if (force == Vec3{} && !source) return;
    // The material's velocity at the point, about the same centre as the torque.
    const btRigidBody& body = core->body();
    const Vec3 relative =
        ToVec3(body.getLinearVelocity() + body.getAngularVelocity().cross(ToBt(worldPoint - com))) -
        mediumVelocity;
    // Recorded on the body that is actually stepped, because only that one runs the flow steps. A
    // relative velocity that is not finite becomes zero, which makes the bound cancel any flow
    // change.
    RigidBody& target = core->host() ? core->host()->owner() : *this;
    target.flow_.push_back({force, torque, worldPoint, relative.IsFinite() ? relative : Vec3{},
                            mediumVelocity, source});
}

int RigidBody::FlowSubstepsNeeded(float dt) const {
    float fastest = 0.0f;
    for (const FlowForce& f : flow_)
        if (f.source) fastest = std::max(fastest, f.relativeVelocity.Length());
    // At 35 m/s and 0.02 s the point travels 0.7 m; divided by 0.2 m that is 3.5, so 4 substeps.
    const float n = std::ceil(fastest * dt / kFlowSubstepMetres);
    // The cap comes before the cast because converting an oversized float to int is undefined. NaN
    // fails the comparison and gives 1.
    return n >= 2.0f ? static_cast<int>(std::min(n, 1e6f)) : 1;
}

void RigidBody::BeginFlowStep(float h) {
    if (flow_.empty()) return;
    BodyCore* core = core_.get();
    // Without a Bullet body of its own there is nothing to bound. Emptying flow_ here also lets
    // RefreshFlowForces use core_ unchecked.
    if (!core || !core->built() || core->host()) {
        flow_.clear();
        return;
    }
    otherForce_ = pendingForce_;
    otherTorque_ = pendingTorque_;
    // What is left after subtracting the flow forces stays fixed for all substeps and is the base
    // each refresh starts from.
    for (const FlowForce& f : flow_) otherForce_ -= f.force, otherTorque_ -= f.torque;
    const btTransform& start = core->body().getWorldTransform();
    // Must be noted before the first substep moves the body: sources receive their motion measured
    // from this pose.
    flowFrom_ = ToVec3(start.getOrigin());
    flowTurnFrom_ = ToQuat(start.getRotation());
    BoundFlowForces(h);
}

void RigidBody::RefreshFlowForces(float h) {
    if (flow_.empty()) return;
    const btRigidBody& body = core_->body();
    const btTransform& now = body.getWorldTransform();
    // Undoing the starting rotation and applying the present one leaves just the turn made since
    // the step began.
    const BodyMotion moved{ToQuat(now.getRotation()) * Quat::Inverse(flowTurnFrom_), flowFrom_,
                           ToVec3(now.getOrigin())};
    const btVector3 com = body.getCenterOfMassPosition();
    Vec3 force = otherForce_, torque = otherTorque_;
    for (FlowForce& f : flow_) {
        // Forces without a source keep their first values, yet are still added below, as the sums
        // are rebuilt from nothing.
        if (f.source) {
            Vec3 fNow, pNow;
            if (f.source->FlowForceNow(moved, fNow, pNow) && fNow.IsFinite() && pNow.IsFinite()) {
                f.force = ClampForce(fNow);
                f.point = pNow;
            } else {
                // A source with no force, or an unusable one, counts as zero for this substep but
                // stays listed and is asked again.
                f.force = Vec3{};
            }
            const btVector3 r = ToBt(f.point) - com;
            f.torque = ClampForce(ToVec3(r.cross(ToBt(f.force))));
            const Vec3 relative =
                ToVec3(body.getLinearVelocity() + body.getAngularVelocity().cross(r)) -
                f.mediumVelocity;
            f.relativeVelocity = relative.IsFinite() ? relative : Vec3{};
        }
        force += f.force;
        torque += f.torque;
    }
    // Replaces the pending sums instead of adding to them, so the scaling of the previous substep
    // does not carry over.
    pendingForce_ = ClampForce(force);
    pendingTorque_ = ClampForce(torque);
    BoundFlowForces(h);
}

void RigidBody::BoundFlowForces(float stepSeconds) {
    if (flow_.empty()) return;
    BodyCore* core = core_.get();
    if (!core || !core->built() || core->host()) return;
    const btRigidBody& body = core->body();
    Vec3 force, torque;
    for (const FlowForce& f : flow_) force += f.force, torque += f.torque;
    // The velocity and spin changes that all flow forces together would make in this step,
    // unscaled.
    const btVector3 dv = ToBt(force) * (body.getInvMass() * stepSeconds);
    const btVector3 dw = body.getInvInertiaTensorWorld() * ToBt(torque) * stepSeconds;
    // Per point: the change at most the speed through the medium. Over the body: the work
    // s·Σ J·u plus the explicit step's own ½ s²·(M|Δv|² + Δω·IΔω) at most zero.
    float scale = 1.0f;
    btScalar work = 0;
    for (const FlowForce& f : flow_) {
        const btVector3 change = dv + dw.cross(ToBt(f.point) - body.getCenterOfMassPosition());
        const float c = static_cast<float>(change.length());
        const float speed = f.relativeVelocity.Length();
        // A point moving at 4 m/s through its medium that would change by 10 m/s sets the scale to
        // 0.4. The strictest point wins, and c cannot be zero once the test passes.
        if (c * scale > speed) scale = speed / c;
        work += ToBt(f.force * stepSeconds).dot(ToBt(f.relativeVelocity));
    }
    const btScalar excess = ToBt(force * stepSeconds).dot(dv) + ToBt(torque * stepSeconds).dot(dw);
    // Solves s·work + ½·s²·excess ≤ 0 for s: with work −3 J and excess 10 J, s may be at most 0.6.
    // Flow forces that add energy from the start (work above zero) get 0.
    if (excess > 0 && -2 * work < excess * scale)
        scale = std::max(0.0f, static_cast<float>(-2 * work / excess));
    if (scale >= 1.0f) return;
    // Takes off just the surplus share of the flow forces, 40% at a scale of 0.6; gravity-like or
    // engine forces in the same sum stay whole.
    pendingForce_ -= force * (1.0f - scale);
    pendingTorque_ -= torque * (1.0f - scale);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Accept(torque.IsFinite(), kWarnForce, "a torque that is not a finite number was refused"))
        return;
    AccumulateForce(Vec3{}, ClampForce(torque), mode);
}

void RigidBody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) {
    if (!Accept(localTorque.IsFinite(), kWarnForce,
                "a torque that is not a finite number was refused"))
        return;
    AccumulateForce(Vec3{}, ClampForce(node().rotation() * localTorque), mode);
}

void RigidBody::AccumulateForce(Vec3 force, Vec3 torque, ForceMode mode) {
    // Tested before Built() so that a zero force neither builds nor wakes the body. With no world
    // the force is dropped.
    if (isKinematic_ || (force == Vec3{} && torque == Vec3{})) return;
    if (BodyCore* core = Built()) AccumulateForce(*core, force, torque, mode, false);
}

void RigidBody::AccumulateForce(BodyCore& core, Vec3 force, Vec3 torque, ForceMode mode,
                                bool atPoint) {
    if (force == Vec3{} && torque == Vec3{}) return;
    btRigidBody& body = core.body();
    // A welded part's forces act on its assembly: a force through its own centre of mass
    // turns the whole about the assembly's; a velocity change is its own mass's share.
    RigidBody& target = core.host() ? core.host()->owner() : *this;
    if (core.welded()) {
        const btMatrix3x3 inertia = body.getInvInertiaTensorWorld().inverse();
        if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
            // A pure angular acceleration needs the assembly's inertia. A torque from a force at a
            // point is lever arm × acceleration, so the part's mass alone turns it into N·m.
            const bool spinOnly = torque != Vec3{} && !atPoint;
            torque = spinOnly ? ToVec3(inertia * ToBt(torque)) : torque * mass_;
            force = force * mass_;
            // The values are now in newtons or newton-seconds: 10 m/s² on a 2 kg part became 20 N,
            // which the assembly feels as an ordinary force.
            mode = mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse;
        }
        // Moves the force from the part's centre to the assembly's: 5 N at a right angle to a 2 m
        // offset adds 10 N·m. Forces at a point already include this.
        if (!atPoint && force != Vec3{})
            torque += Vec3::Cross(
                ToVec3(core.OwnCenterOfMassWorld() - body.getCenterOfMassPosition()), force);
    }
    switch (mode) {
        case ForceMode::Force:
            target.pendingForce_ += force;
            target.pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            // Multiplying by mass and inertia lets accelerations share one sum with forces; the
            // step divides them out again.
            target.pendingForce_ += force * mass_;
            if (torque != Vec3{})
                pendingTorque_ += ToVec3(body.getInvInertiaTensorWorld().inverse() * ToBt(torque));
            break;
        // Impulses bypass the pending sums, so velocity() shows them immediately.
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(force));
            body.applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(force));
            body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque));
            break;
    }
    // Each input was capped alone, but many in one step can still add up past the limit.
    target.pendingForce_ = ClampForce(target.pendingForce_);
    target.pendingTorque_ = ClampForce(target.pendingTorque_);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        // Huge impulses on tiny bodies: cap speeds here too, before the solver sees them.
        btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
        if (v.length2() > kMaxLinearSpeed * kMaxLinearSpeed)
            body.setLinearVelocity(v.normalized() * kMaxLinearSpeed);
        if (w.length2() > maxAngularVelocity_ * maxAngularVelocity_)
            body.setAngularVelocity(w.normalized() * maxAngularVelocity_);
    }
    // A body that is awake with its sleep timer at zero needs no call into the library.
    if (body.getActivationState() != ACTIVE_TAG || body.getDeactivationTime() != 0.0f)
        body.activate(true);
}

// --- reflection

void RigidBody::Reflect(Reflection<RigidBody>& r) {
    // Values are paired with their setters, where the checks and clamps are. The two states near
    // the end have none, as RefreshReadouts fills them.
    ALOFT_PROPERTY(r, mass, SetMass);
    ALOFT_PROPERTY(r, drag, SetDrag);
    ALOFT_PROPERTY(r, angularDrag, SetAngularDrag);
    ALOFT_PROPERTY(r, useGravity, SetUseGravity);
    ALOFT_PROPERTY(r, isKinematic, SetIsKinematic);
    ALOFT_PROPERTY(r, maxAngularVelocity, SetMaxAngularVelocity);
    ALOFT_PROPERTY(r, sleepThreshold, SetSleepThreshold);
    ALOFT_PROPERTY(r, velocity, SetVelocity);
    ALOFT_PROPERTY(r, angularVelocity, SetAngularVelocity);
    ALOFT_PROPERTY(r, centerOfMass, SetCenterOfMass);
    ALOFT_STATE(r, worldCenterOfMass);
    ALOFT_STATE(r, sleeping);
    ALOFT_OPERATION(r, WakeUp);
}

ALOFT_COMPONENT(RigidBody)

}  // namespace aloft
