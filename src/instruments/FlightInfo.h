#pragma once

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "views/LowPassFilter.h"

namespace aloft {

template <typename T>
class Reflection;
class Gauge;
class Image;
class RectTransform;
class RigidBody;
class SceneNode;
class Text;
class Wind;

// The flight information panel of the watched aircraft `rbObj`: every frame a compass (the
// card turns with `rotateBase`, otherwise the needle on a north-up card), a wind arrow along
// the base wind on a north-up frame (hidden in calm air), the climb and sink bars, and, at most ten
// times a second, the smoothed vertical speed ("+2.5"), the height above the ground ("215", as the
// height dial) and the airspeed in km/h
// ("90"). North is world +z, east +x.
//
// It also feeds its five dials every frame, each in the units the dial is authored in: airspeed
// through the air and vertical speed in the dial's `spdunits`, height above the ground in
// metres, load factor in g along the aircraft's up, and the angle from the nose to where the
// wind comes from in degrees (0 headwind, +90 from the right, 180 tailwind).
//
// The camera rig hands it the watched body; a scene without a rig has the panel take the
// player's aircraft at start. Without a body the panel keeps its last state.
class FlightInfo : public Component {
public:
    static constexpr float updateinterval = 0.1f;  // s between text refreshes
    static constexpr float msToKph = 3.6f;
    static constexpr float msToKnots = 1.94f;
    static constexpr float msToMph = 2.237f;

    Handle<RigidBody> rbObj;           // the watched body (written by the camera rig)
    Vec3 airVel{0.0f, 0.0f, 0.0f};     // m/s, body velocity minus the base wind
    float airVelMag = 0.0f;            // m/s
    float prevTime = 0.0f;             // s, last text refresh
    Handle<Image> greenFill;           // climb bar
    Handle<Image> redFill;             // sink bar
    Handle<Text> varioVSpd;            // vertical speed, m/s
    Handle<Text> varioAlt;             // height above the ground, m, as the height dial
    Handle<Text> varioSpd;             // airspeed, km/h
    int vSpdMax = 10;                  // m/s that fills a bar
    bool rotateBase = false;           // true: turn the card; false: turn the needle
    Handle<RectTransform> compBase;    // compass card
    Handle<RectTransform> needle;      // compass needle
    Handle<RectTransform> arrow_Wind;  // wind arrow
    Vec2 vRefWind{0.0f, -1.0f};        // where the arrow graphic points at rotation 0
    Handle<Gauge> airspeedGauge;
    Handle<Gauge> altGauge;  // height above the ground
    Handle<Gauge> vSpdGauge;
    Handle<Gauge> gforceGauge;
    Handle<Gauge> windAngleGauge;
    Handle<Text> infoText;   // free for the scene; the panel leaves it alone
    Handle<Wind> wind;       // held for the scene; the base wind is Wind::globalWind
    Handle<SceneNode> goal;  // held for the scene

    // Signed degrees from vRef to v, -180..180, counter-clockwise positive; exactly opposite
    // vectors give +180, a (near) zero vector 0.
    static float VectorToRot(Vec2 v, Vec2 vRef);
    // Degrees from the nose's heading to the bearing the wind comes from, -180..180.
    static float WindAngleFromNose(Vec3 forward, Vec3 wind);

    float vSpd() const { return vSpd_; }  // smoothed vertical speed of the last frame, m/s
    float gLoad() const { return gLoad_; }

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<FlightInfo>& r);

private:
    void FeedGauges(const SceneNode& node, Vec3 velocity);
    // Metres above the terrain tile under `p`; off every tile, above the plain at height 0.
    float HeightAboveGround(Vec3 p) const;

    LowPassFilter lpVSpd_;
    float vSpd_ = 0.0f;
    float gLoad_ = 1.0f;  // g along the aircraft's up
    Vec3 prevVelocity_{0.0f, 0.0f, 0.0f};
    Handle<RigidBody> prevBody_;  // the body prevVelocity_ belongs to
};

}  // namespace aloft
