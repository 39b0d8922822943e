/*
 * Steers an aircraft by turning a target into wanted roll, pitch and heading, then letting one PID
 * per axis drive the control surface servos. Each physics step picks the target by targetType, has
 * CalcAI turn targetPos into targetRot where a position is followed, and feeds the PIDs with the
 * fuselage's present angles. targetPos and targetRot persist between steps, so a value that is not
 * recomputed stays in force. The servos listen only after onStart has switched them to AI input.
 */
#include "ai/AIPlane.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"

// Scene files hold these strings, so changing one breaks the files that use it.
ALOFT_ENUM_NAMES(aloft::AIPlane::TargetType, {"transform", aloft::AIPlane::TargetType::transform},
                 {"position", aloft::AIPlane::TargetType::position},
                 {"rotation", aloft::AIPlane::TargetType::rotation},
                 {"none", aloft::AIPlane::TargetType::none});
ALOFT_ENUM_NAMES(aloft::AIPlane::AltControlType,
                 {"altAtTransformPos", aloft::AIPlane::AltControlType::altAtTransformPos},
                 {"altOfTransformPos", aloft::AIPlane::AltControlType::altOfTransformPos},
                 {"independentAlt", aloft::AIPlane::AltControlType::independentAlt},
                 {"startAlt", aloft::AIPlane::AltControlType::startAlt});

namespace aloft {

namespace {

// What reaches a servo is finite: 0 for a NaN (the servo's own -1..1 clamp would pass NaN on),
// within ±1e6 otherwise. The command itself stays readable beyond ±1 in dumps and tests.
float ServoCommand(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -1e6f, 1e6f);
}

}  // namespace

// Angle in degrees from u to v: the dot product gives its size and the cross product its sign.
// From (0, 1) to (1, 0) the cross product is -1, so the result is -90. Exactly opposite vectors
// give +180, and a zero vector gives 0.
float SignedAngle2(float ux, float uy, float vx, float vy) {
    const float lu = std::sqrt(ux * ux + uy * uy);
    const float lv = std::sqrt(vx * vx + vy * vy);
    if (lu <= 0.0f || lv <= 0.0f) return 0.0f;
    // Rounding can push the quotient just past ±1, where the arc cosine is NaN.
    const float cosine = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0f, 1.0f);
    const float unsignedDeg = dm::Acos(cosine) * kDegPerRad;
    return ux * vy - uy * vx >= 0.0f ? unsignedDeg : -unsignedDeg;
}

void AIPlane::InitControllers() {
    // The fixed step is the right one because the PIDs are evaluated in onPhysicsStep, not per
    // frame.
    const float dt = scene().time().fixedDeltaTime;
    InitPID(pidPitch_, pitch, dt);
    InitPID(pidRoll_, roll, dt);
    InitPID(pidYaw_, yaw, dt);
}

void AIPlane::onStart() {
    if (SceneNode* f = fuselage.get()) fuselageRB_ = f->GetComponent<RigidBody>();
    for (SimpleServo2* s : {ele.get(), rud.get(), al.get(), ar.get()})
        if (s) s->useAIInput = true;
    // Freezes the starting height in independentAlt, overwriting any configured value. The
    // fraction is dropped, so 312.8 becomes 312, and the clamp keeps a huge height within what an
    // int can hold.
    if (altControlType == AltControlType::startAlt) {
        const SceneNode* f = fuselage.get();
        const float h = fuselageRB_ ? fuselageRB_->position().y : f ? f->position().y : 0.0f;
        independentAlt = static_cast<int>(std::trunc(std::clamp(h, -1e6f, 1e6f)));
    }
    InitControllers();
}

// Again every frame, so that edits to the coefficients and the fixed step take effect.
void AIPlane::onFrame() {
    InitControllers();
}

void AIPlane::CalcAI() {
    const SceneNode* body = fuselage.get();
    if (!body) return;
    const Vec3 forward = body->forward();
    float fx = forward.x, fz = forward.z;
    const float fl = std::sqrt(fx * fx + fz * fz);
    // A vertical nose has no horizontal direction; the vector then stays zero and the bearing
    // error comes out as 0.
    if (fl > 0.0f) fx /= fl, fz /= fl;

    float h = targetPos.y;
    if (altControlType == AltControlType::independentAlt ||
        altControlType == AltControlType::startAlt) {
        h = static_cast<float>(independentAlt);
        // Written back so that targetPos shows the height really flown to, not that of the
        // followed node.
        targetPos.y = h;
    }
    const Vec3 d = Vec3{targetPos.x, h, targetPos.z} - body->position();
    float tx = d.x, tz = d.z;
    const float tl = std::sqrt(tx * tx + tz * tz);
    if (tl > 0.0f) tx /= tl, tz /= tl;

    // Bank grows with the bearing error. With rollGain 0.5 and maxRoll 25, a target 30 degrees
    // toward +x from a +z heading gives -30 * 0.5 = -15, and one at 90 degrees gives -45, limited
    // to -25.
    targetRot.z = std::clamp(SignedAngle2(fx, fz, tx, tz) * rollGain, -maxRoll, maxRoll);
    // Measured from the target direction to +z, the reverse order of the line above, so that a
    // target along +x gives a heading of +90.
    targetRot.y = SignedAngle2(tx, tz, 0.0f, 1.0f);
    const float maxPitch = static_cast<float>(maxPitchAngle);
    switch (altControlType) {
        case AltControlType::altAtTransformPos: {
            // Points the nose along the line to the target: 50 m up over a distance of 100 m gives
            // -30, negative being nose up. At zero distance the previous pitch target stays.
            const float len = d.Length();
            if (len > 0.0f)
                targetRot.x = -dm::Asin(std::clamp(d.y / len, -1.0f, 1.0f)) * kDegPerRad;
            break;
        }
        case AltControlType::altOfTransformPos:
        case AltControlType::independentAlt:
        case AltControlType::startAlt:
            // One degree of pitch per metre of height error: 3 m too low gives -3, and 50 m with
            // maxPitchAngle 8 gives -8.
            targetRot.x = -std::clamp(d.y, -maxPitch, maxPitch);
            break;
    }
}

void AIPlane::onPhysicsStep() {
    const SceneNode* body = fuselage.get();
    if (!body) return;
    const Vec3 e = body->localEulerAngles();
    switch (targetType) {
        case TargetType::transform:
            // If the followed node is gone, the last targetPos is still flown to.
            if (const SceneNode* f = follow.get()) targetPos = f->position();
            CalcAI();
            break;
        case TargetType::position:
            CalcAI();
            break;
        // targetRot is used as it was set, without CalcAI.
        case TargetType::rotation:
            break;
        case TargetType::none:
            // Returns before any servo is written, so each keeps its last inputAI.
            return;
    }
    const float r = ServoCommand(pidRoll_.GetResult(SignedAngle(e.z), targetRot.z));
    if (SimpleServo2* s = ar.get()) s->inputAI = r;
    if (SimpleServo2* s = al.get()) s->inputAI = r;
    if (SimpleServo2* s = ele.get())
        s->inputAI = ServoCommand(pidPitch_.GetResult(SignedAngle(e.x), targetRot.x));
    // The heading error goes the short way round: a plain difference would turn a heading of
    // 170 toward -170 the long way, with full rudder against the turn.
    const float heading = SignedAngle(e.y);
    // For heading 170 and target -170 the difference is -340, which becomes 20. fmod leaves less
    // than a full turn either way, so one correction is enough to land in (-180, 180].
    float error = std::fmod(targetRot.y - heading, 360.0f);
    if (error > 180.0f) error -= 360.0f;
    if (error <= -180.0f) error += 360.0f;
    // The PID takes a present and a wanted value, so the present one is rebuilt from the error:
    // -170 - 20 = -190 against -170 leaves the short 20 degrees.
    if (SimpleServo2* s = rud.get())
        s->inputAI = ServoCommand(pidYaw_.GetResult(targetRot.y - error, targetRot.y));
}

void AIPlane::Reflect(Reflection<AIPlane>& r) {
    ALOFT_FIELD(r, fuselage);
    ALOFT_FIELD(r, al);
    ALOFT_FIELD(r, ar);
    ALOFT_FIELD(r, ele);
    ALOFT_FIELD(r, rud);
    ALOFT_FIELD(r, pitch);
    ALOFT_FIELD(r, roll);
    ALOFT_FIELD(r, yaw);
    // The lower bound of 0 matters here and for maxPitchAngle: CalcAI clamps between the negated
    // value and the value, and std::clamp is undefined when its bounds are reversed.
    ALOFT_FIELD(r, maxRoll).Range(0.0, 180.0);
    ALOFT_FIELD(r, rollGain).Range(-100.0, 100.0);
    ALOFT_FIELD(r, follow);
    ALOFT_FIELD(r, targetType);
    ALOFT_FIELD(r, targetRot).Range(-720.0, 720.0);
    ALOFT_FIELD(r, targetPos).Range(-1e6, 1e6);
    ALOFT_FIELD(r, altControlType);
    ALOFT_FIELD(r, independentAlt).Range(-1e6, 1e6);
    ALOFT_FIELD(r, maxPitchAngle).Range(0, 90);
    ALOFT_STATE(r, fuselageRB);
    ALOFT_STATE(r, pidPitch);
    ALOFT_STATE(r, pidRoll);
    ALOFT_STATE(r, pidYaw);
}

ALOFT_COMPONENT(AIPlane)

}  // namespace aloft
