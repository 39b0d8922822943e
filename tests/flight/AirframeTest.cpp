#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

constexpr int kFps = 60;
constexpr float kDt = 1.0f / kFps;
constexpr float kG = 9.81f;

// Servo offsets in degrees, held from `at` seconds: + raises a trailing edge (up elevator, right
// aileron up), and + swings the rudder's trailing edge left.
struct Controls {
    float elevator = 0.0f;
    float aileron = 0.0f;  // right aileron up, left down: rolls right
    float rudder = 0.0f;
    float at = 0.0f;
};

struct Start {
    float speed = 12.0f;  // m/s along the nose
    Vec3 euler;           // degrees, the aircraft's attitude
    float height = 100.0f;
};

struct Flight {
    float worstWeldMm = 0.0f;
    float worstWeldDeg = 0.0f;
    float worstEnergyRise = 0.0f;   // m over any second
    float worstSpeedExcess = 0.0f;  // m/s above start speed + g t
    float lowestPart = 1e9f;        // m, lowest node height at any time
    float endLowestPart = 1e9f;
    float topSpeed = 0.0f;
    // rad/s: the smaller pitch rate of two frames in a row that pitch opposite ways. An
    // explicit step that the air's hold outruns flips the pitch back and forth every step.
    float worstPitchReversal = 0.0f;
    bool finite = true;
};

struct Part {
    SceneNode* node;
    RigidBody* body;
    Vec3 position;  // in the fuselage's frame at the start
    Quat rotation;
};

void SetServo(Scene& s, const char* path, float offset) {
    SceneNode* n = s.FindPath(path);
    ASSERT_NE(nullptr, n) << path;
    n->GetComponent<SimpleServo2>()->offset = offset;
}

// A bare flat plate of 1 kg with its own aerodynamics, over the ground of the glide test.
constexpr const char* kPlateScene = R"({
  "settings": { "fixedStep": 0.02, "gravity": [0, -9.81, 0] },
  "objects": [
    { "name": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [4000, 1, 4000] } ] },
    { "name": "Sailplane", "children": [
      { "name": "Fuselage", "components": [
        { "type": "RigidBody", "mass": 1 },
        { "type": "BoxCollider", "size": [2, 0.02, 0.3] },
        { "type": "MeshRenderer", "mesh": { "box": [2, 0.02, 0.3] } },
        { "type": "FluidEffector3" } ] } ] } ]
})";

// The glide-test sailplane (or the plate) started as `start`, flown with `controls` for
// `seconds`, watched every frame: the parts' poses against the fuselage, the total energy
// while clear of the ground, the speed.
Flight Fly(const Start& start, const Controls& c, float seconds, bool plate = false) {
    test::SceneFixture f;
    if (plate)
        f.LoadText(kPlateScene), f.Start();
    else
        f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/glide-test.json");
    Scene& s = f.scene();
    Flight out;
    SceneNode* root = s.FindPath("Sailplane");
    SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
    EXPECT_TRUE(root && fuselage);
    if (!root || !fuselage) return out;
    const Quat attitude = Quat::Euler(start.euler.x, start.euler.y, start.euler.z);
    root->SetPositionAndRotation(Vec3{0, start.height, 0}, attitude);
    std::vector<Part> parts;
    for (RigidBody* rb : s.FindComponents<RigidBody>()) {
        if (rb->node().parent() != root) continue;
        rb->SetVelocity(attitude * Vec3{0, 0, start.speed});
        Part p{&rb->node(), rb, {}, Quat::Identity()};
        p.position = fuselage->InverseTransformPoint(p.node->position());
        p.rotation = Quat::Inverse(fuselage->rotation()) * p.node->rotation();
        parts.push_back(p);
    }
    const RigidBody* body = fuselage->GetComponent<RigidBody>();

    std::deque<float> lastSecond;  // energies of the last second of frames
    float lastPitchRate = 0.0f;
    const int frames = static_cast<int>(seconds * kFps);
    for (int i = 0; i < frames; ++i) {
        if (!plate && i == static_cast<int>(c.at * kFps)) {
            SetServo(s, "Sailplane/Stabiliser/Elevator", c.elevator);
            SetServo(s, "Sailplane/AileronBay_R/Aileron_R", c.aileron);
            SetServo(s, "Sailplane/AileronBay_L/Aileron_L", -c.aileron);
            SetServo(s, "Sailplane/Fin/Rudder", c.rudder);
        }
        f.Frames(1, kDt);
        const float t = static_cast<float>(i + 1) * kDt;
        const Quat fr = fuselage->rotation();
        float lowest = 1e9f;
        for (const Part& p : parts) {
            const Vec3 expected = fuselage->TransformPoint(p.position);
            out.worstWeldMm =
                std::max(out.worstWeldMm, (p.node->position() - expected).Length() * 1000.0f);
            out.worstWeldDeg =
                std::max(out.worstWeldDeg, Quat::Angle(fr * p.rotation, p.node->rotation()));
            lowest = std::min(lowest, p.node->position().y);
            out.finite =
                out.finite && p.node->position().IsFinite() && p.body->velocity().IsFinite();
        }
        out.lowestPart = std::min(out.lowestPart, lowest);
        out.endLowestPart = lowest;
        const float v = body->velocity().Length();
        out.topSpeed = std::max(out.topSpeed, v);
        const float pitchRate = Vec3::Dot(body->angularVelocity(), fuselage->right());
        if (pitchRate * lastPitchRate < 0.0f && lowest > 1.0f)
            out.worstPitchReversal = std::max(
                out.worstPitchReversal, std::min(std::fabs(pitchRate), std::fabs(lastPitchRate)));
        lastPitchRate = pitchRate;
        out.worstSpeedExcess = std::max(out.worstSpeedExcess, v - (start.speed + kG * t));
        // Height plus speed squared over 2g of every part, by mass: the parts' speeds hold the
        // airframe's turning too, which the air trades with its flight speed.
        float energy = 0.0f, mass = 0.0f;
        for (const Part& p : parts) {
            const float m = p.body->mass(), vp = p.body->velocity().Length();
            energy += m * (p.body->worldCenterOfMass().y + vp * vp / (2.0f * kG));
            mass += m;
        }
        energy /= mass;
        if (lowest < 1.0f) lastSecond.clear();  // the ground pushes back
        for (float e : lastSecond) out.worstEnergyRise = std::max(out.worstEnergyRise, energy - e);
        lastSecond.push_back(energy);
        if (lastSecond.size() > kFps) lastSecond.pop_front();
        if (!out.finite) break;
    }
    return out;
}

void Report(const std::string& name, const Flight& r) {
    std::printf(
        "%-28s weld %8.3f mm %7.3f deg  energy rise %8.3f m  top %8.1f m/s  excess %8.2f"
        "  lowest %8.2f end %8.2f  pitch flip %6.2f rad/s %s\n",
        name.c_str(), r.worstWeldMm, r.worstWeldDeg, r.worstEnergyRise, r.topSpeed,
        r.worstSpeedExcess, r.lowestPart, r.endLowestPart, r.worstPitchReversal,
        r.finite ? "" : "NaN");
}

// Held control inputs from trim, to the limits of the servos' throws: the airframe stays one
// piece and the simulation makes no energy (still air, no engine).
TEST(AirframeTest, HeldManoeuvresKeepTheAirframeWholeAndMakeNoEnergy) {
    struct Case {
        const char* name;
        Controls controls;
        Start start;
        float seconds;
    };
    const Case cases[] = {
        {"full down 30 s", {-8, 0, 0, 2}, {12, {}, 3000}, 32},
        // Pushed over at once from the slow glide: past 17 m/s the air's hold on the light tail
        // outruns a 0.02 s step, which only its substeps keep from flipping the pitch.
        {"full down from 10 m/s", {-8, 0, 0, 0}, {10, {}, 400}, 30},
        {"full up 5 s", {8, 0, 0, 2}, {}, 7},
        {"full up, full rudder", {8, 0, 25, 2}, {}, 12},
        {"spiral, full aileron", {0, 8, 0, 2}, {12, {}, 1000}, 32},
        {"60 deg dive, pulled out", {8, 0, 0, 3}, {20, {60, 0, 0}, 300}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Flight r = Fly(c.start, c.controls, c.seconds);
        Report(c.name, r);
        EXPECT_TRUE(r.finite);
        EXPECT_LT(r.worstWeldMm, 5.0f);
        EXPECT_LT(r.worstWeldDeg, 0.5f);
        EXPECT_LT(r.worstEnergyRise, 1.0f);
        EXPECT_LT(r.worstPitchReversal, 1.0f);
    }
}

// Starts far beyond anything a model reaches: the air only slows the aircraft (one step's
// impulse never carries a part past the air's velocity), and nothing passes through the
// ground, not even a start that reaches it within one step. (Height plus speed is no measure
// here: a tumbling plate spins at 1000 rad/s, and the air trades that spin for speed.)
TEST(AirframeTest, ExtremeStartsGainNoSpeedAndStayAboveTheGround) {
    struct Case {
        const char* name;
        Start start;
        bool plate;
    };
    const Case cases[] = {
        {"1000 m/s level", {1000, {0, 0, 0}, 100}, false},
        {"1000 m/s straight down", {1000, {90, 0, 0}, 100}, false},
        {"1000 m/s down, 15 m up", {1000, {90, 0, 0}, 15}, false},
        {"1000 m/s upside down", {1000, {0, 0, 180}, 100}, false},
        {"bare plate at 1000 m/s", {1000, {10, 0, 0}, 100}, true},
        {"bare plate, 1000 m/s down", {1000, {80, 0, 0}, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Flight r = Fly(c.start, {}, 8.0f, c.plate);
        Report(c.name, r);
        EXPECT_TRUE(r.finite);
        EXPECT_LT(r.worstSpeedExcess, 0.5f);
        EXPECT_GT(r.lowestPart, -0.5f);
    }
}

}  // namespace
}  // namespace aloft
