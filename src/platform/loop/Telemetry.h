#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Vec3.h"

namespace aloft {

class Scene;
class SceneNode;

// One CSV row per frame for a watched node. The body's velocity (or the change of position
// without a body) and the height above the terrain tile under the node come from the platform;
// the channels, the wind and any further column from the scene's TelemetryColumns, reading 0
// while nothing provides them.
class Telemetry {
public:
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
        std::vector<float> extra;  // the columns named by ExtraColumns, in that order
    };

    // The scene's columns that are not standard ones, for the end of every row.
    static std::vector<std::string> ExtraColumns(const Scene& scene);
    static std::string CsvHeader(const std::vector<std::string>& extra = {});
    // A value that is no finite number leaves its cell empty and clears *allFinite.
    static std::string CsvRow(const Sample& s, bool* allFinite = nullptr);

    // Measures the node now; `previous` gives the fallback velocity.
    static Sample Measure(const Scene& scene, const SceneNode& node, const Sample* previous,
                          const std::vector<std::string>& extra = {});
};

}  // namespace aloft
