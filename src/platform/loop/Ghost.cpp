/*
 * Races the player against the best earlier flight of the same scene. The stored recording is
 * flown again in a replay session, and the pose of each drawn aircraft part is sampled frame by
 * frame into a track. AfterFrame then moves translucent copies of those parts along the track in
 * the live scene, and also picks the course time out of the announcements. Finish uses that time
 * to decide whether the new flight replaces the stored one.
 */
#include "platform/loop/Ghost.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightsFolder.h"
#include "platform/loop/ReplaySession.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace fs = std::filesystem;

namespace {

// An inactive node hides its whole subtree. Parents come before their children, and this order is
// what gives a part its index in the track.
void CollectDrawn(SceneNode& node, std::vector<SceneNode*>& out) {
    if (!node.activeInHierarchy()) return;
    if (MeshRenderer::MeshOf(node) != nullptr) out.push_back(&node);
    for (SceneNode* child : node.children()) CollectDrawn(*child, out);
}

}  // namespace

size_t GhostTrack::FrameAt(double seconds) const {
    auto it = std::upper_bound(times.begin(), times.end(), seconds);
    return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

std::vector<SceneNode*> AircraftParts(Scene& scene) {
    std::vector<SceneNode*> out;
    SceneNode* tagged = FindPlayerAircraft(scene);
    if (!tagged) return out;
    // Up to the object below the root group ("Aircraft/Sailplane" for "Aircraft/Sailplane/
    // Fuselage"), or the root itself when the aircraft stands alone.
    SceneNode* top = tagged;
    while (top->parent() && top->parent()->parent()) top = top->parent();
    CollectDrawn(*top, out);
    return out;
}

GhostTrack FlyGhost(const FlightRecording& recording, const std::string& file) {
    GhostTrack track;
    ReplaySession session(recording, file);
    Engine& engine = session.engine();
    double start = -1.0;
    while (session.Step()) {
        // Only the attempt that finished the course is sampled. With courseReload 1, frames at
        // count 0 are flown but skipped, and the first frame at count 2 ends the loop.
        if (engine.reloadCount() < recording.courseReload) continue;
        if (engine.reloadCount() > recording.courseReload) break;
        Scene& scene = engine.scene();
        std::vector<SceneNode*> parts = AircraftParts(scene);
        if (parts.empty()) continue;
        // The first frame with parts fixes the meshes, the scales and the track's time zero.
        if (track.meshes.empty()) {
            for (SceneNode* p : parts) {
                const MeshRenderer* r = p->GetComponent<MeshRenderer>();
                track.meshes.push_back(r ? r->mesh : nullptr);
                track.scales.push_back(p->lossyScale());
            }
            start = engine.time().time;
        }
        // Frames with another number of parts are left out, so every row of positions and
        // rotations is as long as meshes, which AfterFrame relies on when indexing.
        if (parts.size() != track.meshes.size()) continue;
        track.times.push_back(engine.time().time - start);
        std::vector<Vec3> at;
        std::vector<Quat> turned;
        for (SceneNode* p : parts) {
            // Stored with the world offset added, so the track doesn't depend on where the
            // replay's origin was. At 100 with offset 5000 it stores 5100, which AfterFrame puts
            // at 50 when the live offset is 5050.
            at.push_back(p->position() + scene.worldOffset());
            turned.push_back(p->rotation());
        }
        track.positions.push_back(std::move(at));
        track.rotations.push_back(std::move(turned));
        if (track.times.back() > recording.course + 5.0) break;  // a little past the finish
    }
    return track;
}

// The "best-" prefix keeps this file out of KeptFlights, so pruning old flights doesn't delete it.
std::string BestFlightPath(const std::string& sceneFile) {
    const std::string folder = FlightsFolder();
    if (folder.empty()) return "";
    return (fs::path(folder) / ("best-" + fs::path(sceneFile).stem().string() + ".aloftrec"))
        .string();
}

GhostRace::GhostRace(const std::string& sceneFile) : sceneFile_(sceneFile) {
    const std::string best = BestFlightPath(sceneFile);
    if (best.empty() || !fs::exists(best)) return;
    try {
        FlightRecording r = ReadRecordingFile(best);
        if (r.courseReload < 0) return;
        // Set before the replay, so if FlyGhost throws, the time to beat still stands without a
        // ghost to show.
        bestSeconds_ = r.course;
        track_ = FlyGhost(r, best);
    } catch (const std::exception& e) {
        Log::Warning(Str() << "no ghost: " << e.what());
        track_ = {};
    }
}

void GhostRace::MakeParts(Scene& scene) {
    parts_.clear();
    auto material = std::make_shared<Material>();
    material->color = Color{0.85f, 0.95f, 1.0f, 0.35f};
    material->transparent = true;
    material->unlit = true;
    SceneNode& root = scene.CreateNode("Ghost");
    for (size_t i = 0; i < track_.meshes.size(); ++i) {
        SceneNode& part = scene.CreateNode("Part", &root);
        // Scale is set once here; AfterFrame changes only position and rotation.
        part.SetLocalScale(track_.scales[i]);
        auto& r = part.AddComponent<MeshRenderer>();
        r.mesh = track_.meshes[i];
        r.material = material;
        r.castShadows = false;
        parts_.push_back(&part);
    }
}

void GhostRace::AfterFrame(Engine& engine) {
    Scene& scene = engine.scene();
    if (&scene != scene_ || engine.reloadCount() != reloads_) {
        // A new attempt: the ghost starts again with it.
        scene_ = &scene;
        reloads_ = engine.reloadCount();
        attemptStart_ = engine.time().time;
        if (!track_.empty()) MakeParts(scene);
    }
    const auto& news = engine.announcements();
    // The index is kept between frames, so each announcement is read once. Only the first finish
    // counts, as course_ is no longer 0 after it: "course: 5 goals in 83.4 s" sets it to 83.4.
    for (; announcementsSeen_ < news.size(); ++announcementsSeen_) {
        double seconds = 0.0;
        int goals = 0;
        if (course_ == 0.0 && std::sscanf(news[announcementsSeen_].message.c_str(),
                                          "course: %d goals in %lf s", &goals, &seconds) == 2) {
            course_ = seconds;
            courseReload_ = engine.reloadCount();
            Log::Info(
                Str() << "course in " << seconds << " s"
                      << (bestSeconds_ > 0.0
                              ? seconds < bestSeconds_ ? ": a new best" : ": the ghost was faster"
                              : ": the first best"));
        }
    }
    // Checked only after the announcements, because a course must be timed even when there is no
    // ghost yet.
    if (track_.empty()) return;
    const size_t f = track_.FrameAt(engine.time().time - attemptStart_);
    for (size_t i = 0; i < parts_.size(); ++i)
        if (SceneNode* p = parts_[i].get())
            p->SetPositionAndRotation(track_.positions[f][i] - scene.worldOffset(),
                                      track_.rotations[f][i]);
}

// A best of 0 means none so far, so any finished course is kept. Otherwise it must be strictly
// faster: against 80, 79.5 is written and 80 is not.
bool GhostRace::Finish(FlightRecording flight) {
    if (course_ <= 0.0 || (bestSeconds_ > 0.0 && course_ >= bestSeconds_)) return false;
    const std::string best = BestFlightPath(sceneFile_);
    if (best.empty()) return false;
    flight.course = course_;
    flight.courseReload = courseReload_;
    try {
        fs::create_directories(fs::path(best).parent_path());
        WriteRecordingFile(best, flight);
    } catch (const std::exception& e) {
        Log::Warning(Str() << "best flight not kept: " << e.what());
        return false;
    }
    // Changed only once the write has succeeded, so a failed write leaves the old time to beat.
    bestSeconds_ = course_;
    return true;
}

}  // namespace aloft
