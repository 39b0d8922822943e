// A day of flight far from the origin: the trainer under the autopilot flies a straight line
// north at 300 m for 24 simulated hours (or argv[1] hours) in a 20 m/s south wind, with the
// floating origin on its fuselage. Checked and printed: positions stay finite; the shifted
// totals plus the present position match the distance integrated in double precision within
// 0.1%; the first and last hour fly alike (mean airspeed, height, throttle-free trim); and the
// resident memory at the start and the end.
//
//   make soak                       (SOAK_HOURS=24; about two minutes on one core)
//   SOAK_TRACE=60 ./build/aloft_soak 2  (a line every 60 simulated seconds)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ai/AIPlane.h"
#include "game/FloatingOrigin.h"
#include "platform/core/Json.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"

using namespace aloft;

namespace {

constexpr const char* kScene = R"({
  "settings": { "fixedStep": 0.02, "gravity": [0, -9.81, 0] },
  "objects": [
    { "name": "Plain", "components": [ { "type": "PlaneCollider" } ] },
    { "name": "Trainer", "template": "aircraft/trainer.json", "position": [0, 300, 0],
      "children": [ { "name": "Fuselage", "components": [
        { "type": "FloatingOriginAdvanced", "distance": 1000 } ],
        "children": [ { "name": "EngineMount", "components": [
          { "type": "SimplePropEngine", "useAIInput": true, "inputAI": 0.5 } ] } ] } ] },
    // The point the autopilot flies at: kept 1 km ahead of the trainer at 300 m.
    { "name": "Carrot", "position": [0, 300, 1000] },
    { "name": "Autopilot", "components": [
      { "type": "AIPlane", "fuselage": "Trainer/Fuselage", "al": "Trainer/AileronBay_L/Aileron_L",
        "ar": "Trainer/AileronBay_R/Aileron_R", "ele": "Trainer/Stabiliser/Elevator",
        "rud": "Trainer/Fin/Rudder", "follow": "Carrot", "altControlType": "altOfTransformPos",
        "maxRoll": 25, "rollGain": 0.5, "maxPitchAngle": 8,
        "pitch": { "reverse": true, "p": 0.06, "d": 0.01 },
        "roll": { "reverse": true, "p": 0.05, "d": 0.01 }, "yaw": { "p": 0.02, "d": 0 } } ] },
    { "name": "Air", "components": [ { "type": "Wind", "windSpd": 20, "speedUnits": "ms",
                                         "windDir": [0, 0, 1] } ] }
  ]
})";

long ResidentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

struct HourMeans {
    double airspeed = 0, height = 0, groundSpeed = 0;
    long n = 0;
    void Add(double a, double h, double g) {
        airspeed += a, height += h, groundSpeed += g;
        ++n;
    }
    void Print(const char* what) const {
        std::printf("%s: airspeed %.3f m/s, height %.2f m, ground speed %.3f m/s\n", what,
                    airspeed / n, height / n, groundSpeed / n);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
    if (!(hours > 0.0)) {
        std::fprintf(stderr, "usage: aloft_soak [hours > 0]\n");
        return 2;
    }
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    Scene& s = engine.NewScene();
    // Named as a scene under assets/ so that the aircraft template resolves.
    LoadSceneJson(s, ParseJsonText(kScene, "long-flight"),
                  std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/long-flight.json");
    SceneNode* fuselage = s.FindPath("Trainer/Fuselage");
    SceneNode* carrot = s.Find("Carrot");
    for (RigidBody* b : s.FindComponents<RigidBody>()) b->SetVelocity({0, 0, 15});
    engine.Start();
    auto* origin = fuselage->GetComponent<FloatingOriginAdvanced>();
    const RigidBody* body = fuselage->GetComponent<RigidBody>();

    const long rssStart = ResidentKb("VmRSS:");
    constexpr float kDt = 0.02f;
    const long frames = static_cast<long>(hours * 3600.0 / kDt);
    // An hour (a quarter of a shorter run) once the launch has settled, and the last one.
    const long hourFrames = std::min(static_cast<long>(3600.0 / kDt), frames / 4);
    const long settled = std::min(static_cast<long>(600.0 / kDt), frames / 4);
    const Vec3 start = fuselage->position();
    double truthX = start.x, truthY = start.y, truthZ = start.z;  // integrated in double
    HourMeans first, last;
    long shifts = 0;
    for (long frame = 0; frame < frames; ++frame) {
        Vec3 p = fuselage->position();
        // 300 m above the true ground: the world's shifts move it too.
        carrot->SetPosition({p.x, 300.0f - origin->worldOffset.y, p.z + 1000.0f});
        engine.Frame(kDt);
        const Vec3 v = body->velocity();
        truthX += double(v.x) * kDt, truthY += double(v.y) * kDt, truthZ += double(v.z) * kDt;
        p = fuselage->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            std::printf("FAIL: position not finite at %.0f s\n", frame * kDt);
            return 1;
        }
        if (origin->originChanged) ++shifts;
        const Vec3 air = v - Vec3{0, 0, 20};
        HourMeans* bucket = frame >= settled && frame < settled + hourFrames ? &first
                            : frame >= frames - hourFrames                   ? &last
                                                                             : nullptr;
        if (bucket) bucket->Add(air.Length(), origin->absolutePosition.y, std::hypot(v.x, v.z));
        if (frame % (static_cast<long>(std::getenv("SOAK_TRACE")
                                           ? std::atof(std::getenv("SOAK_TRACE")) / kDt
                                           : 3600.0 / kDt / 2)) ==
            0)
            std::printf(
                "  %5.2f h: %8.1f km out, height %6.1f m, v %5.1f %5.1f %5.1f, %ld shifts, RSS %ld "
                "kB\n",
                frame * kDt / 3600.0, origin->absolutePosition.z / 1000.0,
                origin->absolutePosition.y, v.x, v.y, v.z, shifts, ResidentKb("VmRSS:"));
    }
    const Vec3 shifted = origin->worldOffset + fuselage->position();
    const double dx = shifted.x - truthX, dy = shifted.y - truthY, dz = shifted.z - truthZ;
    const double travelled = std::hypot(truthX - start.x, truthY - start.y, truthZ - start.z);
    const double error = std::sqrt(dx * dx + dy * dy + dz * dz) / travelled;
    std::printf(
        "%.1f h: %.1f km travelled, %ld shifts; shifted totals off the integrated path "
        "by %.6f%%\n",
        hours, travelled / 1000.0, shifts, error * 100.0);
    first.Print("first hour (from 10 min)");
    last.Print("last hour              ");
    const long rssEnd = ResidentKb("VmRSS:");
    std::printf("RSS start %ld kB, end %ld kB, peak %ld kB\n", rssStart, rssEnd,
                ResidentKb("VmHWM:"));
    const double airspeedChange =
        std::fabs(last.airspeed / last.n - first.airspeed / first.n) / (first.airspeed / first.n);
    const bool ok = error < 0.001 && airspeedChange < 0.01 &&
                    std::fabs(last.height / last.n - first.height / first.n) < 5.0 &&
                    rssEnd < rssStart + 4096;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
