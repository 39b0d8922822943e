#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/loop/FlightRecording.h"
#include "platform/scene/Handle.h"

namespace aloft {

class Engine;
class Mesh;
class Scene;
class SceneNode;

// The best recorded flight of a course, as its aircraft's parts flew it: each drawn part's mesh
// and, frame by frame from the start of the attempt that finished the course, where each part
// was (in the unshifted world) and how it was turned.
struct GhostTrack {
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<Vec3> scales;
    std::vector<double> times;  // game seconds since that attempt began
    std::vector<std::vector<Vec3>> positions;
    std::vector<std::vector<Quat>> rotations;
    bool empty() const { return times.empty(); }
    // The last frame at or before `seconds` (the first one before it).
    size_t FrameAt(double seconds) const;
};

// The drawn parts of the flown aircraft (the player's tagged object and all under the object it
// belongs to, below a group root), in scene order.
std::vector<SceneNode*> AircraftParts(Scene& scene);

// Flies the recording again (headless, no drawing) and keeps the track of its attempt number
// `recording.courseReload` (0: before any restart). Throws LoadError as a replay does.
GhostTrack FlyGhost(const FlightRecording& recording, const std::string& file);

// The course's best flight: `best-<scene name>.aloftrec` in the flights folder.
std::string BestFlightPath(const std::string& sceneFile);

// A race against the best flight of a scene with goals: made before the live scene loads (it
// flies the best flight first), then told of every frame; it draws a translucent copy of the
// best flight's aircraft in the live scene at the attempt's time, notices the course done
// (the scene's "course: N goals in T s" announcement), and at the end keeps the flight as the
// new best when it was faster.
class GhostRace {
public:
    explicit GhostRace(const std::string& sceneFile);
    bool hasGhost() const { return !track_.empty(); }
    double bestSeconds() const { return bestSeconds_; }
    const GhostTrack& track() const { return track_; }
    // After each frame of the live engine.
    void AfterFrame(Engine& engine);
    // The ghost's parts in the live scene (none before the first frame or without a ghost).
    const std::vector<Handle<SceneNode>>& parts() const { return parts_; }
    // Gives the flight its course time when it finished the course, and keeps it as the new
    // best when it beat the old one. Returns whether it did.
    bool Finish(FlightRecording flight);

private:
    void MakeParts(Scene& scene);
    std::string sceneFile_;
    GhostTrack track_;
    double bestSeconds_ = 0.0;
    std::vector<Handle<SceneNode>> parts_;
    const Scene* scene_ = nullptr;
    int reloads_ = -1;
    double attemptStart_ = 0.0;
    size_t announcementsSeen_ = 0;
    double course_ = 0.0;
    int courseReload_ = -1;
};

}  // namespace aloft
