#include "instruments/FlightInfo.h"

#include <cmath>
#include <string>

#include "atmosphere/Wind.h"
#include "instruments/Gauge.h"
#include "platform/core/Angles.h"
#include "platform/core/NumberText.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

constexpr float kVSpdCoeff = 0.8f;  // smoothing of the vertical speed, per frame
constexpr float kStandardGravity = 9.81f;
constexpr float kCalmWind = 0.01f;  // m/s of base wind below which the wind arrow is hidden

void SetRotationZ(RectTransform* rect, float degrees) {
    if (rect) rect->node().SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

float SpeedIn(Gauge::Units units, float metresPerSecond) {
    switch (units) {
        case Gauge::Units::kph:
            return metresPerSecond * FlightInfo::msToKph;
        case Gauge::Units::knots:
            return metresPerSecond * FlightInfo::msToKnots;
        case Gauge::Units::mph:
            return metresPerSecond * FlightInfo::msToMph;
        case Gauge::Units::ms:
            break;
    }
    return metresPerSecond;
}

// -180 < a <= 180.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

float FlightInfo::VectorToRot(Vec2 v, Vec2 vRef) {
    return Vec2::SignedAngle(vRef, v);
}

float FlightInfo::WindAngleFromNose(Vec3 forward, Vec3 w) {
    if (w.x * w.x + w.z * w.z < 1e-10f) return 0.0f;
    const float nose = std::atan2(forward.x, forward.z) * kDegPerRad;
    const float from = std::atan2(-w.x, -w.z) * kDegPerRad;  // bearing the wind comes from
    return WrapDegrees(from - nose);
}

void FlightInfo::onStart() {
    SetRotationZ(compBase.get(), 0.0f);
    SetRotationZ(needle.get(), 0.0f);
    lpVSpd_.Initialize(kVSpdCoeff, 0.0f);
    // A scene without a camera rig still shows its player's flight.
    if (!rbObj.get())
        if (SceneNode* player = FindPlayerAircraft(scene()))
            rbObj = player->GetComponent<RigidBody>();
}

void FlightInfo::onFrame() {
    const RigidBody* body = rbObj.get();
    if (!body) return;
    const SceneNode& node = body->node();
    const float t = static_cast<float>(scene().time().time);
    const Vec3 v = body->velocity();
    const Vec3 p = node.position();

    const Vec3 w = Wind::globalWind;
    airVel = v - w;
    airVelMag = airVel.Length();
    const Vec2 wH{w.x, w.z};

    const float h = node.eulerAngles().y;
    if (rotateBase)
        SetRotationZ(compBase.get(), h);
    else
        SetRotationZ(needle.get(), -h);
    if (RectTransform* arrow = arrow_Wind.get()) {
        SetRotationZ(arrow, VectorToRot(wH, vRefWind));
        // In calm air an arrow at rest would still point somewhere: it is hidden instead.
        const bool blowing = wH.Length() > kCalmWind;
        if (arrow->node().activeSelf() != blowing) arrow->node().SetActive(blowing);
    }

    vSpd_ = lpVSpd_.Filter(v.y);
    const float full = vSpdMax != 0 ? static_cast<float>(vSpdMax) : 1.0f;
    if (Image* g = greenFill.get()) g->SetFillAmount(vSpd_ / full);
    if (Image* r = redFill.get()) r->SetFillAmount(-vSpd_ / full);

    FeedGauges(node, v);

    if (t - prevTime > updateinterval) {
        prevTime = t;
        if (Text* txt = varioVSpd.get()) {
            // The sign only where a digit shows: a climb that rounds to 0.0 reads like a sink
            // that does (the number text drops the minus of a negative zero).
            std::string s = FormatNumber(vSpd_, "0.0");
            if (vSpd_ > 0.0f && s != "0.0") s = "+" + s;
            txt->text = s;
        }
        if (Text* txt = varioAlt.get()) txt->text = FormatNumber(HeightAboveGround(p), "0");
        if (Text* txt = varioSpd.get()) txt->text = FormatNumber(airVelMag * msToKph, "0");
    }
}

float FlightInfo::HeightAboveGround(Vec3 p) const {
    const TerrainTile* tile = TerrainTile::TileAt(scene(), p);
    return tile ? p.y - tile->SampleHeight(p) : p.y;
}

void FlightInfo::FeedGauges(const SceneNode& node, Vec3 v) {
    // Load factor: what an accelerometer on the aircraft reads along its up, in g. From the
    // change of velocity over the frame; a paused frame or a new body keeps the last reading.
    const float dt = scene().time().deltaTime;
    if (prevBody_ == rbObj && dt > 0.0f) {
        const Vec3 accel = (v - prevVelocity_) / dt;
        const Vec3 felt = accel - scene().sceneSettings().gravity;
        gLoad_ = Vec3::Dot(felt, node.up()) / kStandardGravity;
    }
    prevBody_ = rbObj;
    prevVelocity_ = v;

    if (Gauge* g = airspeedGauge.get()) g->value = SpeedIn(g->spdunits, airVelMag);
    if (Gauge* g = vSpdGauge.get()) g->value = SpeedIn(g->spdunits, v.y);
    if (Gauge* g = altGauge.get()) g->value = HeightAboveGround(node.position());
    if (Gauge* g = gforceGauge.get()) g->value = gLoad_;
    if (Gauge* g = windAngleGauge.get())
        g->value = WindAngleFromNose(node.forward(), Wind::globalWind);
}

void FlightInfo::Reflect(Reflection<FlightInfo>& r) {
    ALOFT_FIELD(r, rbObj);
    ALOFT_COMPUTED(r, airVel);
    ALOFT_COMPUTED(r, airVelMag);
    ALOFT_COMPUTED(r, prevTime);
    ALOFT_FIELD(r, greenFill);
    ALOFT_FIELD(r, redFill);
    ALOFT_FIELD(r, varioVSpd);
    ALOFT_FIELD(r, varioAlt);
    ALOFT_FIELD(r, varioSpd);
    ALOFT_FIELD(r, vSpdMax).Range(1, 1000);
    ALOFT_FIELD(r, rotateBase);
    ALOFT_FIELD(r, compBase);
    ALOFT_FIELD(r, needle);
    ALOFT_FIELD(r, arrow_Wind);
    ALOFT_FIELD(r, vRefWind);
    ALOFT_STATE(r, lpVSpd);
    ALOFT_FIELD(r, airspeedGauge);
    ALOFT_FIELD(r, altGauge);
    ALOFT_FIELD(r, vSpdGauge);
    ALOFT_FIELD(r, gforceGauge);
    ALOFT_FIELD(r, windAngleGauge);
    ALOFT_FIELD(r, infoText);
    ALOFT_FIELD(r, wind);
    ALOFT_FIELD(r, goal);
    ALOFT_STATE(r, vSpd);
    ALOFT_STATE(r, gLoad);
    ALOFT_STATE(r, prevVelocity);
}

ALOFT_COMPONENT(FlightInfo)

}  // namespace aloft
