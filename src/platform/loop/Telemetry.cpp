#include "platform/loop/Telemetry.h"

#include <cmath>

#include "platform/scene/Scene.h"

namespace aloft {

Telemetry::Probes& Telemetry::probes() {
    static Probes p;
    return p;
}

std::string Telemetry::CsvHeader() {
    return "time,x,y,z,vx,vy,vz,airspeed,height_agl,vertical_speed,heading,pitch,bank,"
           "ch1,ch2,ch3,ch4,ch5,ch6,wind_x,wind_y,wind_z";
}

std::string Telemetry::CsvRow(const Sample& s) {
    std::string row;
    char buf[32];
    auto add = [&](double v) {
        std::snprintf(buf, sizeof buf, "%.7g", v);
        if (!row.empty()) row += ',';
        row += buf;
    };
    add(s.time);
    add(s.position.x), add(s.position.y), add(s.position.z);
    add(s.velocity.x), add(s.velocity.y), add(s.velocity.z);
    add(s.airspeed), add(s.heightAboveGround), add(s.verticalSpeed);
    add(s.heading), add(s.pitch), add(s.bank);
    for (float c : s.channels) add(c);
    add(s.wind.x), add(s.wind.y), add(s.wind.z);
    return row;
}

namespace {
constexpr float kRadToDeg = 57.29578f;
}

Telemetry::Sample Telemetry::Measure(const Scene& scene, const SceneNode& node,
                                     const Sample* previous) {
    Probes& p = probes();
    Sample s;
    s.time = scene.time().time;
    s.position = node.position();
    if (!p.bodyVelocity || !p.bodyVelocity(node, s.velocity)) {
        double dt = previous ? s.time - previous->time : 0.0;
        s.velocity = dt > 0.0 ? (s.position - previous->position) / static_cast<float>(dt) : Vec3{};
    }
    s.wind = p.windAt ? p.windAt(scene, s.position) : Vec3{};
    s.airspeed = (s.velocity - s.wind).Length();
    float ground = 0.0f;
    s.heightAboveGround = p.groundHeight && p.groundHeight(scene, s.position, ground)
                              ? s.position.y - ground
                              : s.position.y;
    s.verticalSpeed = s.velocity.y;
    s.heading = node.eulerAngles().y;
    // Pitch and bank from the axes, not from Euler angles, so they stay smooth near ±90.
    Vec3 forward = node.forward(), right = node.right();
    s.pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, forward.y))) * kRadToDeg;
    s.bank = 0.0f - std::asin(std::fmax(-1.0f, std::fmin(1.0f, right.y))) * kRadToDeg;  // no -0
    if (node.up().y < 0.0f) s.bank = (s.bank >= 0.0f ? 180.0f : -180.0f) - s.bank;      // inverted
    if (p.channels) p.channels(scene, s.channels);
    return s;
}

}  // namespace aloft
