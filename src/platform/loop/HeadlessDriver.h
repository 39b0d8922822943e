#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/devices/ScriptedInput.h"

namespace aloft {

class Scene;

// The longest run either driver accepts: 193 days of simulated time at 60 frames a second.
constexpr long long kMaxRunFrames = 1'000'000'000;

// Why a run length cannot be used ("" when it can), naming the flag: seconds -1 and frames -1
// mean not given; seconds must be finite and above 0, frames 0..kMaxRunFrames, and seconds at
// `fps` frames a second no more than kMaxRunFrames.
std::string CheckRunLength(double seconds, long long frames, int fps);

// What `aloft --headless` is asked to do.
struct HeadlessOptions {
    std::string scene;
    double seconds = -1.0;  // run length; frames wins when both are set
    long long frames = -1;  // neither set: 10 seconds
    int fps = 60;           // frames per simulated second
    uint64_t seed = 1;
    std::string input;      // timeline file
    std::string telemetry;  // CSV output
    std::string watch;      // node name or path; default: the "Aircraft_Player" object
    std::string dump;       // JSON dump at the end
    std::string settings;   // settings file; "none" keeps them in memory
    std::string bindings;   // input bindings; default assets/input/bindings.json
    std::string audioOut;   // WAV of the run's sound (16-bit stereo, 44.1 kHz)
    std::string record;     // the flight's recording
    // A recording to fly again: its scene, seed, settings, bindings and frames replace those
    // above (frames and seconds may cut it short).
    std::string replay;
    // Keep the flight among the last flights (docs/replay.md); never for --settings none or a
    // replay.
    bool keepFlight = true;
    std::string igc;  // an IGC flight log of the watched object
    std::string gpx;  // the same track as GPX
};

// Runs a scene with no window, GPU or audio device. Prints the flight summary to `out` and
// one line per problem to `err`. Returns 0 on success, 2 for bad arguments or files, 1 for a
// failure while running.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

// A timeline's "set" and "call" events, through the reflection layer. The check, before the
// run, refuses an unknown component, field or operation and any value the field or operation
// would refuse; applying, when the event is due, refuses what only the scene can tell (no such
// object, a dangling reference). Both throw LoadError naming the timeline, the event's JSON
// path and the component's field or operation.
void CheckSceneEvents(const ScriptedInput& script);
void ApplySceneEvent(Scene& scene, const ScriptedInput::SceneEvent& e);

// A scene event as a recording keeps it (the timeline's own words) back as an event; `frame`
// names it in errors.
ScriptedInput::SceneEvent SceneEventFromJson(const Json& event, const std::string& file,
                                             long long frame);

// The default bindings file next to the scene's assets folder, or "" when there is none.
std::string DefaultBindingsPath(const std::string& sceneFile);

}  // namespace aloft
