/*
 * Flies a recorded flight again by giving the recorded input to an engine built from the
 * recording's own scene, seed, bindings and settings. Build makes that engine at frame 0, Step
 * flies one recorded frame, and the seeks are repeated Steps, with a new Build first when the
 * target lies behind. TakeOver changes the input backend and starts a recorder on the frames
 * replayed so far. From then on Step and the seeks do nothing and FlyFrame moves the flight on.
 */
#include "platform/loop/ReplaySession.h"

#include <chrono>
#include <filesystem>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Version.h"
#include "platform/devices/InputBindings.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace fs = std::filesystem;

FlightRecording NewFlight(const std::string& driver, const std::string& scene, uint64_t seed,
                          const std::string& bindings, const SettingsStore& settings, int fps,
                          Vec2 screen) {
    FlightRecording r;
    r.program = kProgramVersion;
    r.driver = driver;
    // Stored as an absolute path, so the recording does not depend on the working directory of
    // whoever replays it.
    r.scene = fs::absolute(scene).lexically_normal().string();
    r.sceneHash = ContentHash(ReadRegularFile(scene, kMaxJsonFileBytes));
    r.seed = seed;
    r.started = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    // An empty string stays empty, because Build takes it to mean that there is no bindings file
    // to load.
    r.bindings = bindings.empty() ? "" : fs::absolute(bindings).lexically_normal().string();
    r.settings = settings.ValuesJson();
    r.fps = fps;
    r.screen = screen;
    return r;
}

// Copies whole runs until the frames are used up and shortens the last one: runs of 5 and 10
// frames cut to 8 become runs of 5 and 3. A shortened run still keeps all of its events.
FlightRecording Truncated(const FlightRecording& r, long long frames) {
    FlightRecording out = r;
    out.runs.clear();
    out.events.clear();
    long long left = frames;
    for (const FlightRecording::Run& run : r.runs) {
        if (left <= 0) break;
        FlightRecording::Run copy = run;
        // Events are packed anew into the copy, so each run must point to where its own now begin.
        copy.firstEvent = static_cast<uint32_t>(out.events.size());
        for (uint32_t i = 0; i < run.eventCount; ++i)
            out.events.push_back(r.events[run.firstEvent + i]);
        copy.repeat = std::min<uint64_t>(run.repeat, static_cast<uint64_t>(left));
        left -= static_cast<long long>(copy.repeat);
        out.runs.push_back(copy);
    }
    return out;
}

ReplaySession::ReplaySession(FlightRecording recording, std::string file,
                             std::function<void(Engine&)> render)
    : recording_(std::move(recording)), file_(std::move(file)), render_(std::move(render)) {
    frameCount_ = recording_.FrameCount();
    if (recording_.program != kProgramVersion)
        Log::Warning(Str() << file_ << ": recorded by " << recording_.program << ", this is "
                           << kProgramVersion << ": the flight may go otherwise");
    Build();
}

ReplaySession::~ReplaySession() = default;

// Starts the flight over from frame 0, both for the constructor and for a seek backwards. Whatever
// the scene may read while loading (bindings, settings, screen size) is in place before LoadScene.
void ReplaySession::Build() {
    recorder_.reset();
    engine_.reset();  // the old scene goes before its input and settings
    input_ = std::make_unique<Input>();
    if (!recording_.bindings.empty())
        input_->SetBindings(InputBindings::FromFile(recording_.bindings));
    settings_ = std::make_unique<SettingsStore>(
        SettingsStore::InMemoryFrom(recording_.settings, file_, "/header/settings"));
    Canvas::SetScreenSize(recording_.screen.x, recording_.screen.y);
    engine_ = std::make_unique<Engine>(*input_, *settings_, recording_.seed);
    engine_->LoadScene(recording_.scene);
    player_ = std::make_unique<FlightPlayer>(recording_);
    engine_->SetInputBackend(player_.get());
    FlightPlayer* p = player_.get();
    const std::string file = file_;
    engine_->afterInput = [p, file](Engine& e) {
        for (const Json& j : p->TakeSceneEvents())
            ApplySceneEvent(e.scene(), SceneEventFromJson(j, file, p->frame()));
    };
    engine_->render = render_;
    frame_ = 0;
    seconds_ = 0.0;
}

bool ReplaySession::Step() {
    // The player must begin the frame first: it supplies the frame's length and is the backend the
    // engine takes its input from.
    if (takenOver()) return false;
    float s = 0.0f;
    if (!player_->BeginFrame(s)) return false;
    engine_->Frame(s);
    ++frame_;
    seconds_ += s;
    return true;
}

void ReplaySession::SeekFrame(long long target) {
    if (takenOver()) return;
    target = std::clamp<long long>(target, 0, frameCount_);
    // This comes before the render hook is set aside, since Build installs the hook again on the
    // new engine.
    if (target < frame_) Build();
    auto render = std::move(engine_->render);
    engine_->render = nullptr;
    while (frame_ < target && Step()) {
    }
    engine_->render = std::move(render);
}

void ReplaySession::SeekSeconds(double target) {
    // The frame count at that time: the runs' lengths added up, as Step adds them.
    long long frame = 0;
    double t = 0.0;
    for (const FlightRecording::Run& run : recording_.runs) {
        if (t >= target) break;
        const double s = run.seconds;
        // The number of frames of this run needed to reach the target, rounded up. With frames of
        // 0.5 s and a target of 1.2 s that is ceil(2.4) = 3. The small 1e-9 keeps rounding in the
        // division from adding a frame when the target falls exactly on one. A run of zero-length
        // frames can't bring the time nearer and is taken whole.
        const uint64_t need =
            s > 0.0 ? static_cast<uint64_t>(std::ceil((target - t) / s - 1e-9)) : run.repeat;
        const uint64_t take = std::min<uint64_t>(run.repeat, std::max<uint64_t>(need, 1));
        frame += static_cast<long long>(take);
        t += s * static_cast<double>(take);
    }
    SeekFrame(frame);
}

void ReplaySession::TakeOver(InputBackend& backend) {
    if (takenOver()) return;
    engine_->SetInputBackend(&backend);
    // Stops the recorded scene events from being applied to a flight that is now live.
    engine_->afterInput = nullptr;
    // The part after the current frame is dropped, so new frames follow directly on what was
    // replayed.
    FlightRecording start = Truncated(recording_, frame_);
    start.program = kProgramVersion;
    recorder_ = std::make_unique<FlightRecorder>(*input_, std::move(start));
}

void ReplaySession::FlyFrame(float seconds, Vec2 screen) {
    if (!takenOver()) return;
    // The screen size goes to the recorder before the frame is flown, and the frame's length
    // closes it afterwards.
    recorder_->Screen(screen);
    engine_->Frame(seconds);
    recorder_->EndFrame(seconds);
    ++frame_;
    seconds_ += seconds;
}

FlightRecording ReplaySession::recording() const {
    return recorder_ ? recorder_->recording() : recording_;
}

}  // namespace aloft
