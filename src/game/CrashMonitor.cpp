#include "game/CrashMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

ALOFT_ENUM_NAMES(aloft::CrashMonitor::FlightState,
                 {"Flying", aloft::CrashMonitor::FlightState::Flying},
                 {"Landed", aloft::CrashMonitor::FlightState::Landed},
                 {"Crashed", aloft::CrashMonitor::FlightState::Crashed});

namespace aloft {

namespace {

// Moving faster than this, an aircraft that touched down is flying again (a bounce, a slide).
constexpr float kFlyingAgainSpeed = 3.0f;  // m/s
// A contact within this long counts as touching the ground (contacts come and go on bumps).
constexpr float kTouchingSeconds = 0.5f;

// The joints' frames are poses without scale.
Vec3 ToWorld(const SceneNode& n, Vec3 local) {
    return n.position() + n.rotation() * local;
}
Vec3 ToLocal(const SceneNode& n, Vec3 world) {
    return Quat::Inverse(n.rotation()) * (world - n.position());
}

std::string Fixed1(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

void CrashMonitor::onStart() {
    Gather();
    Show("");
}

void CrashMonitor::Gather() {
    parts_.clear();
    totalMass_ = 0.0f;
    target_ = scene().FindWithTag(targetTag);
    SceneNode* target = target_.get();
    if (!target) {
        Log::Warning(Str() << "CrashMonitor on '" << node().Path() << "': no active object tagged '"
                           << targetTag << "'; nothing to watch");
        return;
    }
    SceneNode* root = target;
    while (root->parent()) root = root->parent();
    std::vector<SceneNode*> stack{root};
    while (!stack.empty()) {
        SceneNode* n = stack.back();
        stack.pop_back();
        if (!n->activeInHierarchy()) continue;
        if (RigidBody* rb = n->GetComponent<RigidBody>(); rb && rb->enabled()) {
            // A weld holds the part's place on its body; a hinge only its pivot, so a part
            // that swings by design (a hang glider's pilot, a control surface) is not torn by
            // swinging. Springs hold no place.
            SceneNode* frame = target;
            Vec3 point;
            if (const FixedJoint* weld = n->GetComponent<FixedJoint>();
                weld && weld->connectedBody) {
                frame = &weld->connectedBody->node();
            } else if (const HingeJoint* hinge = n->GetComponent<HingeJoint>();
                       hinge && hinge->connectedBody) {
                frame = &hinge->connectedBody->node();
                point = hinge->anchor;
            }
            parts_.push_back({rb, frame, point, ToLocal(*frame, ToWorld(*n, point))});
            totalMass_ += rb->mass();
        }
        for (SceneNode* c : n->children()) stack.push_back(c);
    }
}

void CrashMonitor::onPhysicsStep() {
    SceneNode* target = target_.get();
    if (!target || parts_.empty()) return;
    const float dt = scene().time().fixedDeltaTime;
    PhysicsWorld& physics = PhysicsWorld::Of(scene());
    float impulse = 0.0f, speed = 0.0f, mass = 0.0f;
    Vec3 momentum;
    std::string torn;
    for (const Part& p : parts_) {
        const RigidBody* rb = p.body.get();
        if (!rb) {
            if (torn.empty()) torn = "a part";
            continue;
        }
        impulse += physics.StaticContactImpulse(*rb);
        speed += rb->velocity().Length() * rb->mass();
        momentum += rb->velocity() * rb->mass();
        mass += rb->mass();
        const SceneNode* frame = p.frame.get();
        if (torn.empty() && (!frame || Vec3::Distance(ToWorld(rb->node(), p.point),
                                                      ToWorld(*frame, p.held)) > tearDistance))
            torn = "the " + rb->node().name();
    }
    speed = mass > 0.0f ? speed / mass : 0.0f;
    const Vec3 velocity = mass > 0.0f ? momentum * (1.0f / mass) : Vec3{};
    // The contacts were made in the step that ended now, between lastVelocity_ and velocity.
    const Vec3 before = lastVelocity_;
    lastVelocity_ = velocity;
    sinceContact_ = impulse > 0.0f ? 0.0f : sinceContact_ + dt;
    if (state_ == FlightState::Crashed) return;

    // What the contacts pushed with, but no more than the aircraft really lost (plus what
    // gravity adds in a step): the solver's push on a body at rest can spike without moving it.
    const float lost = (velocity - before).Length() + 9.81f * dt;
    const float taken = std::min(totalMass_ > 0.0f ? impulse / totalMass_ : 0.0f, lost);
    if (std::isfinite(taken)) hardestContact_ = std::max(hardestContact_, taken);
    if (!std::isfinite(taken) || taken > crashSpeed) {
        Crash("hit the ground at " + Fixed1(std::max(before.Length(), speed)) + " m/s");
        return;
    }
    if (!torn.empty()) {
        Crash(torn + " came off");
        return;
    }
    const bool touching = sinceContact_ < kTouchingSeconds;
    // An aircraft that starts on the ground (a runway) has landed only once it has flown.
    if (!touching && speed > kFlyingAgainSpeed) airborne_ = true;
    if (state_ == FlightState::Flying) {
        restTime_ = touching && speed < restSpeed && airborne_ ? restTime_ + dt : 0.0f;
        if (restTime_ >= restSeconds) {
            if (std::string lies = RestingAttitude(); !lies.empty()) {
                Crash("came to rest " + lies);
                return;
            }
            state_ = FlightState::Landed;
            scene().Announce("landed (" + target->Path() + ")");
            Show("Landed. " + restartKey + " flies again");
        }
    } else if (state_ == FlightState::Landed && speed > kFlyingAgainSpeed && !touching) {
        state_ = FlightState::Flying;
        restTime_ = 0.0f;
        Show("");
    }
}

void CrashMonitor::Crash(std::string cause) {
    // The wreck stays where it hit until the restart: at crash speeds the physics can let it
    // sink into a hillside, and the pilot should see it lie on the ground, not vanish.
    for (const Part& p : parts_)
        if (RigidBody* rb = p.body.get()) {
            rb->SetVelocity({});
            rb->SetAngularVelocity({});
            rb->SetIsKinematic(true);
        }
    state_ = FlightState::Crashed;
    cause_ = std::move(cause);
    crashTime_ = scene().time().time;
    const SceneNode* target = target_.get();
    scene().Announce("crash: " + cause_ + " (" + (target ? target->Path() : std::string("?")) +
                     ")");
}

std::string CrashMonitor::RestingAttitude() const {
    const SceneNode* target = target_.get();
    if (!target || target->up().y >= std::cos(restTilt * 0.01745329f)) return "";
    if (target->up().y < 0.0f) return "on its back";
    const Vec3 nose = target->forward();
    if (std::fabs(nose.y) > std::fabs(target->right().y))
        return nose.y < 0.0f ? "on its nose" : "on its tail";
    return "on its side";
}

void CrashMonitor::onFrame() {
    if (!restartKey.empty() && scene().input().GetKeyDown(restartKey)) {
        RestartFlight();
        return;
    }
    if (state_ != FlightState::Crashed) return;
    const double left = restartDelay - (scene().time().time - crashTime_);
    if (restartDelay > 0.0f && left <= 0.0) {
        RestartFlight();
        return;
    }
    std::string text = "Crashed: " + cause_ + ". ";
    if (restartDelay > 0.0f)
        text += "Flying again in " + std::to_string(static_cast<int>(std::ceil(left))) + " s (" +
                restartKey + ": now)";
    else
        text += restartKey + " flies again";
    Show(text);
}

void CrashMonitor::RestartFlight() {
    if (restartRequested_) return;  // once: the scene is being replaced
    restartRequested_ = true;
    scene().Announce("restart: back at the launch");
    Show("");
    scene().RequestReload();
}

void CrashMonitor::Show(const std::string& text) {
    if (Text* t = message.get(); t && t->text != text) t->text = text;
}

void CrashMonitor::Reflect(Reflection<CrashMonitor>& r) {
    ALOFT_FIELD(r, targetTag);
    ALOFT_FIELD(r, crashSpeed);
    ALOFT_FIELD(r, tearDistance);
    ALOFT_FIELD(r, restartDelay);
    ALOFT_FIELD(r, restSpeed);
    ALOFT_FIELD(r, restSeconds);
    ALOFT_FIELD(r, restTilt).Range(0.0, 180.0);
    ALOFT_FIELD(r, restartKey);
    ALOFT_FIELD(r, message);
    ALOFT_OPERATION(r, RestartFlight);
    ALOFT_STATE(r, state);
    ALOFT_STATE(r, cause);
    ALOFT_STATE(r, crashTime);
    ALOFT_STATE(r, hardestContact);
    ALOFT_STATE(r, lastVelocity);
    ALOFT_STATE(r, restTime);
    ALOFT_STATE(r, sinceContact);
}

ALOFT_COMPONENT(CrashMonitor)

}  // namespace aloft
