#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/Vec3.h"

namespace aloft {

class Scene;
class SceneNode;

// One CSV row per frame for a watched node. The columns that need other modules (body
// velocity, wind, ground height, channels) come from probes those modules install at start-up;
// until one is installed its columns fall back (velocity from the change of position) or
// read 0.
class Telemetry {
public:
    struct Probes {
        std::function<bool(const SceneNode&, Vec3& velocity)> bodyVelocity;
        std::function<Vec3(const Scene&, Vec3 position)> windAt;
        std::function<bool(const Scene&, Vec3 position, float& groundHeight)> groundHeight;
        std::function<bool(const Scene&, std::array<float, 6>& channels)> channels;
    };
    // Process-wide; each probe has one writer, the module that provides it.
    static Probes& probes();

    struct Sample {
        double time = 0.0;
        Vec3 position, velocity, wind;
        float airspeed = 0.0f;
        float heightAboveGround = 0.0f;
        float verticalSpeed = 0.0f;
        float heading = 0.0f;  // degrees 0..360, 0 towards +z, 90 towards +x
        float pitch = 0.0f;    // degrees, nose up positive
        float bank = 0.0f;     // degrees, right wing down positive
        std::array<float, 6> channels{};
    };

    static std::string CsvHeader();
    static std::string CsvRow(const Sample& s);

    // Measures the node now; `previous` gives the fallback velocity.
    static Sample Measure(const Scene& scene, const SceneNode& node, const Sample* previous);
};

}  // namespace aloft
