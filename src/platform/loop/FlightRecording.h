#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/Json.h"
#include "platform/core/Vec2.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"

namespace aloft {

// One flight as the pilot flew it: what it started from (scene, seed, settings, screen) and,
// frame by frame, the frame's length and the input events that changed something. Replaying it
// through the same program flies the same flight bit for bit. The file format is in
// docs/replay.md.
struct FlightRecording {
    static constexpr uint16_t kFormatVersion = 1;
    // A 10-minute flight is some 100 KB; anything near this is no recording of ours.
    static constexpr size_t kMaxFileBytes = 16 * kMiB;
    static constexpr size_t kMaxHeaderBytes = 1 * kMiB;
    static constexpr size_t kMaxNames = 4096;
    static constexpr size_t kMaxNameBytes = 256;
    static constexpr size_t kMaxSceneEvents = 100000;
    static constexpr size_t kMaxSceneEventBytes = 64 * 1024;

    std::string program;    // the program version that flew it (kProgramVersion)
    std::string driver;     // "headless" or "window"
    std::string scene;      // the scene file, an absolute path
    std::string sceneHash;  // of the scene file's bytes as flown (hex), to notice a changed scene
    uint64_t seed = 1;
    int64_t started = 0;             // when it was flown: seconds since 1970, UTC
    std::string bindings;            // the input bindings file, absolute; "" for none
    Json settings = Json::object();  // the settings as the flight began (tagged values)
    int fps = 0;                     // the headless frame rate; 0 for the window's own
    Vec2 screen{1280.0f, 720.0f};    // the screen size as the flight began
    // A flight that finished its scene's course: the course's time, and which attempt (0 before
    // any restart, 1 after the first, ...) finished it. 0 and -1 for none.
    double course = 0.0;
    int courseReload = -1;

    struct Event {
        enum class Kind : uint8_t { Input, Screen, Scene };
        Kind kind = Kind::Input;
        InputEvent input;  // Input
        Vec2 screen;       // Screen: the new size, before the frame
        Json scene;        // Scene: a timeline "set" or "call" event (docs/timeline.md)
    };
    // `repeat` frames of `seconds` each; the events belong to the first of them.
    struct Run {
        float seconds = 0.0f;
        uint32_t firstEvent = 0;
        uint32_t eventCount = 0;
        uint64_t repeat = 1;
    };
    std::vector<Run> runs;
    std::vector<Event> events;

    long long FrameCount() const;
    double Seconds() const;  // the frames' lengths added up: wall-clock (unscaled) time
};

// The file's bytes; DecodeRecording reads them back. Decode refuses anything that is not a
// whole, undamaged recording of a format it reads with a LoadError naming `file`.
std::string EncodeRecording(const FlightRecording& recording);
FlightRecording DecodeRecording(std::string_view bytes, const std::string& file);
FlightRecording ReadRecordingFile(const std::string& path);
// Written to a temporary file and renamed over `path`; throws std::runtime_error on failure.
void WriteRecordingFile(const std::string& path, const FlightRecording& recording);

// A window frame's measured length as the engine gets it: rounded to a whole microsecond, which a
// recording holds in a byte or two.
float RoundedFrameSeconds(double seconds);

// A hex digest of bytes, to tell whether a scene file changed since a recording.
std::string ContentHash(std::string_view bytes);

// Records an Input's events while attached; the driver tells it the screen size before a
// frame, the scene events it applies, and each frame's end with its length.
class FlightRecorder {
public:
    FlightRecorder(Input& input, FlightRecording start);
    ~FlightRecorder();
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    void Screen(Vec2 size);  // noted only when it differs from the last size
    void SceneEvent(Json event);
    void EndFrame(float seconds);
    const FlightRecording& recording() const { return recording_; }
    // Stops listening to the input.
    void Detach();

private:
    void Add(FlightRecording::Event event);
    Input* input_;
    FlightRecording recording_;
    Vec2 lastScreen_;
    uint32_t pending_ = 0;  // events of the frame under way
};

// Plays a recording into an engine: BeginFrame before each Engine::Frame gives the frame's
// length (and applies a screen size change); as the input backend it gives the frame's input
// events; TakeSceneEvents the scene events, for the engine's afterInput.
class FlightPlayer : public InputBackend {
public:
    explicit FlightPlayer(const FlightRecording& recording);
    bool done() const { return run_ >= recording_->runs.size(); }
    long long frame() const { return frame_; }
    // The next frame's length in seconds; false when the recording has no more frames.
    bool BeginFrame(float& seconds);
    void Poll(Input& input, double timeSeconds) override;
    std::vector<Json> TakeSceneEvents();

private:
    const FlightRecording* recording_;
    size_t run_ = 0;
    uint64_t inRun_ = 0;  // frames of the current run begun
    long long frame_ = 0;
    bool firstOfRun_ = false;
    bool polled_ = false;
    bool tookScene_ = false;
};

}  // namespace aloft
