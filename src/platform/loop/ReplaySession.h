#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightRecording.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {

// A recorded flight flown again in an engine of its own, frame by frame as recorded, that can
// seek (forwards by flying on, backwards by flying again from the start, without drawing) and
// be taken over: from then on the engine flies on from the replayed state with live input,
// and `recording()` is the flight so far (what was replayed, then what the pilot does), itself a
// whole recording.
class ReplaySession {
public:
    // Throws LoadError when the scene or bindings cannot be loaded. `file` names the recording
    // in messages. `render` and `afterStart` are given to every engine it builds.
    ReplaySession(FlightRecording recording, std::string file,
                  std::function<void(Engine&)> render = nullptr);
    ~ReplaySession();

    Engine& engine() { return *engine_; }
    Input& input() { return *input_; }
    const FlightRecording& original() const { return recording_; }
    long long frame() const { return frame_; }  // frames flown since the start
    long long frames() const { return frameCount_; }
    double seconds() const { return seconds_; }  // recorded (unscaled) seconds flown
    bool atEnd() const { return frame_ >= frameCount_; }

    // One recorded frame (drawn when a render hook was given); false at the end or once taken
    // over.
    bool Step();
    // Flies to the frame without drawing: on from here, or again from the start when it lies
    // behind.
    void SeekFrame(long long frame);
    // To the first frame at or after `seconds` of recorded time.
    void SeekSeconds(double seconds);

    // The pilot takes over: `backend` gives the input from now on, and everything it does is
    // recorded after the frames replayed so far.
    void TakeOver(InputBackend& backend);
    bool takenOver() const { return recorder_ != nullptr; }
    // After a take-over: a frame of the given length with live input.
    void FlyFrame(float seconds, Vec2 screen);
    // The flight as it stands: the original, or after a take-over the replayed part and what
    // followed.
    FlightRecording recording() const;

private:
    void Build();
    FlightRecording recording_;
    std::string file_;
    std::function<void(Engine&)> render_;
    long long frameCount_ = 0;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<FlightPlayer> player_;
    std::unique_ptr<FlightRecorder> recorder_;
    long long frame_ = 0;
    double seconds_ = 0.0;
};

// The first `frames` frames of a recording.
FlightRecording Truncated(const FlightRecording& recording, long long frames);

// A recording's start for a flight about to begin in `engine`'s input: the scene, seed,
// bindings, the settings as they stand, and now.
FlightRecording NewFlight(const std::string& driver, const std::string& scene, uint64_t seed,
                          const std::string& bindings, const SettingsStore& settings, int fps,
                          Vec2 screen);

}  // namespace aloft
