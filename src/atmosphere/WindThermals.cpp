// The thermals of Wind: slots placed at random round the player on sun-facing ground, re-placed
// once the player has flown away from them, and the updraft they add to the wind at a point.

#include <algorithm>
#include <cmath>

#include "atmosphere/Wind.h"
#include "platform/core/Color.h"
#include "platform/core/DetMath.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

float HorizontalDistance(Vec3 a, Vec3 b) {
    return dm::Hypot(a.x - b.x, a.z - b.z);
}

// Without an authored sun, the scene's; without one, the default sky's.
Vec3 SunDirection(const Wind& wind) {
    if (const Light* sun = wind.sun.get()) return sun->direction();
    if (const Light* light = Light::Sun(wind.scene())) return light->direction();
    return Light::DefaultDirection();
}

// Without an authored player, the player's aircraft found by its tag.
const SceneNode* PlayerNode(const Wind& wind) {
    if (const SceneNode* p = wind.player.get()) return p;
    return FindPlayerAircraft(wind.scene());
}

// The curve at x, held to ±kMaxCurveFactor; NaN (keys a timeline set beyond any shape) is 0.
float CurveFactor(const Curve& c, float x) {
    const float v = c.Evaluate(x);
    return std::isnan(v) ? 0.0f : std::clamp(v, -Wind::kMaxCurveFactor, Wind::kMaxCurveFactor);
}

}  // namespace

void Wind::InitThermals() {
    thermal_.clear();
    if (!thermals) return;
    thermal_.assign(static_cast<size_t>(std::max(numOfThermals, 0)), Thermal{});
    thermalResetRadius_ = static_cast<int>(static_cast<float>(thermalRespawnRad) * 0.7f);
    for (int i = 0; i < static_cast<int>(thermal_.size()); ++i) SetThermal(i);
}

void Wind::SetThermal(int i) {
    Random& random = scene().random();
    Thermal& t = thermal_[static_cast<size_t>(i)];
    const int r = random.Range(thermalRadMin, thermalRadMax);
    const float radius = static_cast<float>(r);
    t.radius = radius;
    t.active = false;

    const Vec3 L = SunDirection(*this);
    const SceneNode* p = PlayerNode(*this);
    const Vec3 p0 = p ? p->position() : Vec3::Zero();
    const float R = static_cast<float>(thermalResetRadius_);

    float q = 0.0f;
    Vec3 s[4];
    for (int tries = 0;;) {
        const float x = random.Range(p0.x - R, p0.x + R);
        const float z = random.Range(p0.z - R, p0.z + R);
        const float g0 = SampleTerrainHeight(Vec3(x, 0.0f, z));
        t.startPoint = Vec3(x, g0, z);

        bool tooClose = false;
        for (size_t j = 0; j < thermal_.size() && !tooClose; ++j) {
            const Thermal& other = thermal_[j];
            tooClose = static_cast<int>(j) != i && other.active &&
                       Vec3::Distance(t.startPoint, other.startPoint) <=
                           (other.radius + radius) * minThermalDistGain;
        }
        if (++tries > maxTries) break;
        if (tooClose) continue;

        // The ground's normal from four samples a radius out along x and z.
        const Vec3 c = t.startPoint;
        const Vec3 offsets[4] = {{radius, 0, 0}, {-radius, 0, 0}, {0, 0, radius}, {0, 0, -radius}};
        for (int k = 0; k < 4; ++k) {
            s[k] = c + offsets[k];
            s[k].y = SampleTerrainHeight(s[k]);
        }
        const Vec3 u = (s[0] - s[1]).Normalized();
        const Vec3 v = (s[2] - s[3]).Normalized();
        const Vec3 n = -Vec3::Cross(u, v);
        q = std::clamp(-Vec3::Dot(n, L), 0.0f, 1.0f);
        if (q > thermalDotMin) {
            t.active = true;
            if (debug) ShowPlacementDebug(i, c, s, n, L);
            break;
        }
    }

    ShowThermalMarker(i);
    if (!t.active) return;

    // min then max, not clamp: a minimum above the maximum (set mid-flight) must not give clamp
    // an empty range.
    const float S =
        std::max(std::min(q * random.Range(thermalSpdMin, thermalSpdMax), thermalSpdMax),
                 0.1f * thermalSpdMin);
    const float y0 = t.startPoint.y + thermalStartAGL;
    const Vec3 start(t.startPoint.x, y0, t.startPoint.z);
    // The column climbs at S and drifts with the wind: w / S metres sideways per metre up. A
    // wind of 0 or less leaves it upright. However light the wind, the thermal keeps its
    // strength: a breeze of a tenth of S must not switch off a thermal that calm air keeps.
    const float w = std::clamp(windSpd, 0.0f, kMaxSpeed);
    const float drift = S > 0.0f ? std::min(w / S, kMaxDrift) : 0.0f;
    t.strength = S;
    const Vec3 e = start + windDir * ((cloudBase - y0) * drift);
    t.endPoint = Vec3(e.x, cloudBase, e.z);
    t.midPoint = PointBetween(t.endPoint, start, 0.5f);
    t.boundingRadius = radius + 0.5f * Vec3::Distance(Vec3(e.x, 0.0f, e.z), start);
    t.deltaY = cloudBase - y0;
    t.startPoint = start;
    PlaceThermalMarker(i);
}

void Wind::CheckThermalPos() {
    if (!thermals || thermal_.empty()) return;
    const SceneNode* p = PlayerNode(*this);
    if (!p) return;
    const Vec3 at = p->position();
    const float reach = static_cast<float>(thermalRespawnRad);
    for (int i = 0; i < static_cast<int>(thermal_.size()); ++i)
        if (HorizontalDistance(at, thermal_[static_cast<size_t>(i)].startPoint) > reach)
            SetThermal(i);
}

Vec3 Wind::ThermalUpdraft(Vec3 p) const {
    Vec3 sum;
    if (!thermals) return sum;
    for (const Thermal& t : thermal_) {
        if (!t.active) continue;
        // Squared, so the quick test that rejects most columns costs no square root.
        const float dx = p.x - t.midPoint.x, dz = p.z - t.midPoint.z;
        if (dx * dx + dz * dz >= t.boundingRadius * t.boundingRadius) continue;
        if (p.y < t.startPoint.y || p.y >= cloudBase) continue;
        const float f = (p.y - t.startPoint.y) / (cloudBase - t.startPoint.y);
        const Vec3 core = PointBetween(t.endPoint, t.startPoint, f);
        const float d = Vec3::Distance(core, p);
        if (d >= t.radius) continue;
        sum += vUp_ * (CurveFactor(testThermalCurve, 1.0f - d / t.radius) * t.strength *
                       CurveFactor(testThermalCurveY, (p.y - t.startPoint.y) / t.deltaY));
    }
    return sum;
}

// Four markers per slot, moved at each placement: copies made at every placement would pile up
// for as long as the scene runs.
void Wind::ShowPlacementDebug(int i, Vec3 foot, const Vec3 (&samples)[4], Vec3 normal, Vec3 light) {
    if (tbob) {
        const size_t first = static_cast<size_t>(i) * 4;
        if (thermalDebugPoints_.size() < first + 4) thermalDebugPoints_.resize(first + 4);
        for (size_t k = 0; k < 4; ++k) {
            Handle<SceneNode>& point = thermalDebugPoints_[first + k];
            if (!point) point = &scene().Instantiate(*tbob);
            point->SetPositionAndRotation(samples[k], Quat::Identity());
        }
    }
    DebugDraw::Ray(scene(), foot, normal * 100.0f, Color{1.0f, 0.0f, 1.0f, 1.0f}, 100.0f);
    DebugDraw::Ray(scene(), foot, -light * 100.0f, Color{1.0f, 0.92f, 0.016f, 1.0f}, 100.0f);
}

}  // namespace aloft
