#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Vec3.h"
#include "platform/scene/Scene.h"

namespace aloft {

// The watched aircraft's track as a glider pilot's logger keeps it: a fix at every whole second
// of game time, its latitude and longitude worked out from the world's metres around the scene's
// origin point (+z north, +x east), written as an IGC file and as GPX (docs/replay.md).
class FlightLog {
public:
    struct Fix {
        long long second = 0;                    // whole seconds of game time since the start
        double latitude = 0.0, longitude = 0.0;  // degrees
        double altitude = 0.0;                   // metres above sea level
    };

    // `startUtc`: when the flight began (seconds since 1970, UTC); `aircraft` and `scene` name
    // them in the header.
    FlightLog(int64_t startUtc, std::string aircraft, std::string scene);

    // After a frame: the watched object's world position at game time `time` (s). A fix falls
    // at each whole second reached, placed between this sample and the one before.
    void Add(const SceneSettings& origin, Vec3 unshiftedPosition, double time);

    const std::vector<Fix>& fixes() const { return fixes_; }
    std::string Igc() const;
    std::string Gpx() const;

    // Metres north and east of the origin as degrees, on the WGS 84 ellipsoid's radii there.
    static void ToLatLon(const SceneSettings& origin, double east, double north, double& latitude,
                         double& longitude);

private:
    int64_t startUtc_;
    std::string aircraft_, scene_;
    std::vector<Fix> fixes_;
    bool any_ = false;
    double lastTime_ = 0.0;
    Fix last_;
};

}  // namespace aloft
