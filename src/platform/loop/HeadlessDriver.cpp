/*
 * Flies a scene for a set number of frames without a window and reports what came of it: a
 * summary, and on request telemetry, a scene dump, sound, a recording and flight logs. RunHeadless
 * checks its options first, then builds settings, input and engine, steps the engine frame by
 * frame while measuring one watched object, and writes the outputs that need the finished run.
 * Scene events from a timeline or a recording both reach the scene through ApplySceneEvent, called
 * from the engine's afterInput hook. Problems travel as exceptions and become exit codes at the
 * end of RunHeadless.
 */
#include "platform/loop/HeadlessDriver.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioRecorder.h"
#include "platform/core/FileRead.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/core/Version.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightLog.h"
#include "platform/loop/FlightRecording.h"
#include "platform/loop/FlightsFolder.h"
#include "platform/loop/Telemetry.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace fs = std::filesystem;

// Frames are checked before seconds, and seconds are checked even when frames will win. Just -1
// stands for not given, so --frames -2 is refused.
std::string CheckRunLength(double seconds, long long frames, int fps) {
    if (frames != -1 && (frames < 0 || frames > kMaxRunFrames))
        return "--frames must be 0.." + std::to_string(kMaxRunFrames);
    if (seconds == -1.0) return "";
    if (std::isnan(seconds)) return "--seconds must be a number (got NaN)";
    if (!std::isfinite(seconds) || !(seconds > 0.0))
        return "--seconds must be a finite number of seconds above 0";
    // Compared as a double, before RunHeadless rounds the product to a long long. At 60 frames a
    // second 10,000,000 s gives 600,000,000 frames and passes; 20,000,000 s gives 1,200,000,000
    // and is refused.
    if (seconds * fps > static_cast<double>(kMaxRunFrames))
        return "--seconds at " + std::to_string(fps) + " frames a second is more than the " +
               std::to_string(kMaxRunFrames) + " frames a run may have";
    return "";
}

// A missing file is no error here: RunHeadless answers the empty result with default-constructed
// InputBindings.
std::string DefaultBindingsPath(const std::string& sceneFile) {
    fs::path p = fs::path(AssetsRootFor(sceneFile)) / "input" / "bindings.json";
    return fs::exists(p) ? p.string() : "";
}

namespace {

// A usage problem: reported like a bad file, exit code 2.
struct UsageError {
    // The struct has no std::exception base, so RunHeadless needs a handler of its own for it.
    std::string message;
};

// Blames the event itself, by its file and JSON path; errors from reading the event's value go
// through ReadEventValue instead.
[[noreturn]] void FailEvent(const ScriptedInput::SceneEvent& e, const std::string& message) {
    throw LoadError(e.file, e.jsonPath, message);
}

const TypeInfo& EventType(const ScriptedInput::SceneEvent& e) {
    const TypeInfo* info = ComponentRegistry::Get().Find(e.component);
    if (!info) FailEvent(e, "unknown component type '" + e.component + "'");
    return *info;
}

// The field a "set" event names, if a file may set it.
const FieldInfo& EventField(const TypeInfo& info, const ScriptedInput::SceneEvent& e) {
    const FieldInfo* field = info.FindField(e.member);
    // The message lists the type's fields, so a misspelt name can be put right from the error
    // alone.
    if (!field)
        FailEvent(e, "unknown field '" + e.member + "' of " + e.component +
                         " (fields: " + info.FieldNameList() + ")");
    // A field can exist and still be closed to files; an empty message means it is open.
    if (std::string refused = detail::RefusedFieldMessage(*field, e.component); !refused.empty())
        FailEvent(e, refused);
    return *field;
}

const OperationInfo& EventOperation(const TypeInfo& info, const ScriptedInput::SceneEvent& e) {
    const OperationInfo* op = info.FindOperation(e.member);
    if (!op) FailEvent(e, "unknown operation '" + e.member + "' of " + e.component);
    return *op;
}

// Reads an event's value (`read` loads or checks it) at `at`; a refusal names the component
// and the field or operation as well as the event.
template <typename Read>
void ReadEventValue(const ScriptedInput::SceneEvent& e, const char* at, LoadContext& ctx,
                    Read&& read) {
    // The path is extended to the value for the loader's own errors: for a recording's event in
    // frame 12, "/frames/12" becomes "/frames/12/value".
    ctx.path = e.jsonPath + at;
    try {
        read();
    } catch (const LoadError& err) {
        // Keeps the file and path the loader reported, which may point deeper into the value, and
        // changes only the message.
        throw LoadError(err.file(), err.jsonPath(),
                        e.component + "." + e.member + ": " + err.message());
    }
}

void CheckCallArity(const OperationInfo& op, const ScriptedInput::SceneEvent& e) {
    // An empty type name means no argument is taken and a null value means none was given, so the
    // two must agree. The value 3 for an operation without an argument compares true with false
    // and fails; so does a missing value where one is wanted.
    if (op.argTypeName.empty() != e.value.is_null())
        FailEvent(e, op.argTypeName.empty()
                         ? "'" + e.member + "' takes no argument"
                         : "'" + e.member + "' takes one argument (" + op.argTypeName + ")");
}

// Running figures over the watched object's samples. While `any` is false the other fields hold no
// measurement, so they must not be reported.
struct FlightStats {
    bool any = false;
    Vec3 start;
    double pathLength = 0.0;
    double timeAloft = 0.0;
    // The extremes start far outside real heights so that the first sample replaces both.
    float maxHeight = -1e30f, minHeight = 1e30f, maxSpeed = 0.0f;
    Telemetry::Sample last;
};

// Refuses an output that the run could not write or would wait on: a FIFO blocks the open
// until a reader comes, perhaps never. A regular file (made if missing) or a character device
// (/dev/null to discard) is taken; a failing device such as /dev/full fails at the write.
void CheckOutputPath(const char* flag, const std::string& path) {
    if (path.empty()) return;
    struct stat st;
    // A path that stat cannot look up is let through: the file may simply not exist yet, and other
    // trouble shows when it is opened.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) return;
    // Null marks a directory, which gets a message of its own below.
    const char* kind = S_ISDIR(st.st_mode)    ? nullptr
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                                              : "not a regular file";
    throw UsageError{std::string(flag) + ": " + path +
                     (kind ? std::string(": is not a regular file (") + kind + ")"
                           : std::string(": is a directory, not a file"))};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so the test after it also catches a write that failed late, as
    // on a full disk.
    out.close();
    if (!out) throw UsageError{"cannot write '" + path + "'"};
}

// A timeline's scene event as a recording keeps it, in the timeline's own words.
Json SceneEventJson(const ScriptedInput::SceneEvent& e) {
    const bool set = e.kind == ScriptedInput::SceneEvent::Kind::Set;
    Json j = {{set ? "set" : "call", e.path},
              {"component", e.component},
              {set ? "field" : "operation", e.member}};
    // A set keeps even a null value, as that is what the field was given; a call without an
    // argument writes no "arg" key, and SceneEventFromJson then leaves the value as it was
    // constructed.
    if (set || !e.value.is_null()) j[set ? "value" : "arg"] = e.value;
    return j;
}

}  // namespace

// Reverses SceneEventJson: the presence of a "set" key decides the kind, and with it whether
// "field" and "value" or "operation" and "arg" are read.
ScriptedInput::SceneEvent SceneEventFromJson(const Json& j, const std::string& file,
                                             long long frame) {
    ScriptedInput::SceneEvent e;
    e.file = file;
    // Must be set before the first text() call, whose error uses it.
    e.jsonPath = "/frames/" + std::to_string(frame);
    auto text = [&](const char* key) {
        if (!j.contains(key) || !j[key].is_string())
            throw LoadError(file, e.jsonPath,
                            std::string("a scene event without its '") + key + "'");
        return j[key].get<std::string>();
    };
    const bool set = j.contains("set");
    e.kind = set ? ScriptedInput::SceneEvent::Kind::Set : ScriptedInput::SceneEvent::Kind::Call;
    e.path = text(set ? "set" : "call");
    e.component = text("component");
    e.member = text(set ? "field" : "operation");
    const char* value = set ? "value" : "arg";
    if (j.contains(value)) e.value = j[value];
    return e;
}

// Looks up object, type, component and member in turn before it reads the value, so a wrong name
// is refused with the scene untouched by this event.
void ApplySceneEvent(Scene& scene, const ScriptedInput::SceneEvent& e) {
    SceneNode* node = scene.FindPath(e.path);
    if (!node) FailEvent(e, "no object at '" + e.path + "' when the event is due");
    const TypeInfo& info = EventType(e);
    Component* target = nullptr;
    // Takes the first live component that is an instance of the type; one already being destroyed
    // is passed over, so a replacement that follows it is found.
    for (const auto& c : node->components())
        if (!c->destroying() && info.isInstance(c.get())) {
            target = c.get();
            break;
        }
    if (!target) FailEvent(e, "'" + e.path + "' has no " + e.component);
    LoadContext ctx(e.file, &scene, &scene.assets());
    if (e.kind == ScriptedInput::SceneEvent::Kind::Set) {
        const FieldInfo& field = EventField(info, e);
        ReadEventValue(e, "/value", ctx, [&] { field.load(info.toOwner(target), e.value, ctx); });
    } else {
        const OperationInfo& op = EventOperation(info, e);
        CheckCallArity(op, e);
        ReadEventValue(e, "/arg", ctx, [&] { op.call(info.toOwner(target), e.value, ctx); });
    }
    // Done for both kinds and before the frame goes on, so references put off while the value was
    // read are settled by then.
    ctx.ResolveDeferred();
}

// Walks the whole timeline before the run, so a mistake in an event due late shows at once rather
// than after minutes of simulation.
void CheckSceneEvents(const ScriptedInput& script) {
    for (const auto& e : script.sceneEvents()) {
        const TypeInfo& info = EventType(e);
        // No scene or asset store takes part in the check, hence the two nulls; checkOnly must be
        // set before a check uses this context.
        LoadContext ctx(e.file, nullptr, nullptr);
        ctx.checkOnly = true;
        if (e.kind == ScriptedInput::SceneEvent::Kind::Call) {
            const OperationInfo& op = EventOperation(info, e);
            CheckCallArity(op, e);
            // Arity has been settled, so a null value here means an operation without an argument
            // and nothing to check.
            if (op.check && !e.value.is_null())
                ReadEventValue(e, "/arg", ctx, [&] { op.check(e.value, ctx); });
            continue;
        }
        const FieldInfo& field = EventField(info, e);
        if (field.check) ReadEventValue(e, "/value", ctx, [&] { field.check(e.value, ctx); });
    }
}

int RunHeadless(const HeadlessOptions& o, std::ostream& out, std::ostream& err) {
    try {
        if (o.scene.empty()) throw UsageError{"no scene given (--scene FILE)"};
        // Checked before the run length, whose limit is computed with fps, and before 1 / fps is
        // taken as the frame time.
        if (o.fps < 1 || o.fps > 10000) throw UsageError{"--fps must be 1..10000"};
        if (std::string bad = CheckRunLength(o.seconds, o.frames, o.fps); !bad.empty())
            throw UsageError{bad};
        // Output paths are vetted before the scene is loaded, so that a bad one does not cost a
        // whole run.
        CheckOutputPath("--telemetry", o.telemetry);
        CheckOutputPath("--dump", o.dump);
        CheckOutputPath("--audio-out", o.audioOut);
        // Frames win over seconds, with 10 seconds as the fallback: --seconds 2.5 at 60 frames a
        // second gives 150 frames, neither option gives 600.
        long long frames = o.frames >= 0 ? o.frames
                           : o.seconds >= 0
                               ? static_cast<long long>(std::llround(o.seconds * o.fps))
                               : 10LL * o.fps;

        CheckOutputPath("--record", o.record);
        CheckOutputPath("--igc", o.igc);
        CheckOutputPath("--gpx", o.gpx);

        // A replay flies what its recording says; the options above only cut it short.
        std::unique_ptr<FlightRecording> replay;
        std::string scenePath = o.scene;
        uint64_t seed = o.seed;
        std::string bindingsPath = o.bindings.empty() ? DefaultBindingsPath(o.scene) : o.bindings;
        std::unique_ptr<SettingsStore> settings;
        if (!o.replay.empty()) {
            replay = std::make_unique<FlightRecording>(ReadRecordingFile(o.replay));
            scenePath = replay->scene;
            seed = replay->seed;
            bindingsPath = replay->bindings;
            // Built in memory from the recording, so the settings named in the options play no
            // part in a replay.
            settings = std::make_unique<SettingsStore>(
                SettingsStore::InMemoryFrom(replay->settings, o.replay, "/header/settings"));
            // Without a length the whole recording is flown; a length beyond its end is cut down
            // to it.
            if (o.frames < 0 && o.seconds < 0) frames = replay->FrameCount();
            frames = std::min(frames, replay->FrameCount());
            if (replay->program != kProgramVersion)
                Log::Warning(Str()
                             << o.replay << ": recorded by " << replay->program << ", this is "
                             << kProgramVersion << ": the flight may go otherwise");
            // Set before the engine is built and the scene loaded, so that they start with the
            // recorded screen size.
            Canvas::SetScreenSize(replay->screen.x, replay->screen.y);
        } else {
            settings =
                o.settings == "none" ? std::make_unique<SettingsStore>(SettingsStore::InMemory())
                : o.settings.empty() ? std::make_unique<SettingsStore>(SettingsStore::DefaultPath())
                                     : std::make_unique<SettingsStore>(o.settings);
        }
        // A replay flies a flight already recorded, so it is not added to the kept ones.
        const bool keep = o.keepFlight && o.replay.empty() && o.settings != "none";

        InputBindings bindings =
            bindingsPath.empty() ? InputBindings{} : InputBindings::FromFile(bindingsPath);
        Input input;
        input.SetBindings(bindings);

        std::unique_ptr<ScriptedInput> script;
        // A timeline given together with a replay is still read and checked, but the replay is
        // what drives the engine below.
        if (!o.input.empty()) {
            script = std::make_unique<ScriptedInput>(ScriptedInput::FromFile(o.input, bindings));
            CheckSceneEvents(*script);
        }

        FlightRecording start;
        start.program = kProgramVersion;
        start.driver = "headless";
        start.seed = seed;
        // A replay keeps the first flight's start time, so flight logs made from it begin at that
        // time rather than now.
        start.started = replay ? replay->started
                               : std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        // Copied out because `start` may be moved into the recorder, while the flight log needs
        // the time after that.
        const int64_t startedUtc = start.started;
        // Taken before the engine runs, so the recording holds the settings the flight began with.
        start.settings = settings->ValuesJson();
        start.fps = o.fps;
        start.screen = Canvas::screenSize();
        Engine engine(input, *settings, seed);
        engine.LoadScene(scenePath);
        {
            std::string sceneBytes = ReadRegularFile(scenePath, kMaxJsonFileBytes);
            start.sceneHash = ContentHash(sceneBytes);
            // The hash covers the file's bytes, so even a changed space counts as a change; the
            // replay goes on all the same.
            if (replay && replay->sceneHash != start.sceneHash)
                Log::Warning(Str() << o.replay << ": " << scenePath
                                   << " has changed since the flight: it may go otherwise");
        }
        // Made absolute so that the recording can be flown again from another working directory.
        start.scene = fs::absolute(scenePath).lexically_normal().string();
        start.bindings =
            bindingsPath.empty() ? "" : fs::absolute(bindingsPath).lexically_normal().string();
        std::unique_ptr<FlightRecorder> recorder;
        // `start` is given away here and must not be read afterwards.
        if (!replay && (keep || !o.record.empty()))
            recorder = std::make_unique<FlightRecorder>(input, std::move(start));
        std::unique_ptr<FlightPlayer> player;
        if (replay) {
            player = std::make_unique<FlightPlayer>(*replay);
            engine.SetInputBackend(player.get());
            // The hooks hold plain pointers; player, script and recorder live to the end of the
            // try block, past the last frame.
            FlightPlayer* p = player.get();
            const std::string file = o.replay;
            engine.afterInput = [p, file](Engine& e) {
                for (const Json& j : p->TakeSceneEvents())
                    ApplySceneEvent(e.scene(), SceneEventFromJson(j, file, p->frame()));
            };
        } else if (script) {
            engine.SetInputBackend(script.get());
            ScriptedInput* s = script.get();
            FlightRecorder* r = recorder.get();
            engine.afterInput = [s, r](Engine& e) {
                for (const auto& ev : s->TakeDueSceneEvents(e.time().unscaledTime)) {
                    ApplySceneEvent(e.scene(), ev);
                    // Recorded once it has been applied, so a replay puts it through
                    // ApplySceneEvent again from the same hook.
                    if (r) r->SceneEvent(SceneEventJson(ev));
                }
            };
        }

        // Tries --watch as a path first and then as a name, so a path wins where both would match.
        // It is called again after a scene reload, when the old objects are gone.
        auto findWatched = [&]() -> SceneNode* {
            Scene& scene = engine.scene();
            if (o.watch.empty()) return FindPlayerAircraft(scene);
            SceneNode* n = scene.FindPath(o.watch);
            return n ? n : scene.Find(o.watch);
        };
        Handle<SceneNode> watched = findWatched();
        // Only an object asked for with --watch must exist; a scene without a player aircraft
        // still runs, just without flight figures.
        if (!o.watch.empty() && !watched)
            throw UsageError{"--watch: no object named '" + o.watch + "' in " + scenePath};
        // Comparing the pointer tells which option the loop is at, for the message.
        for (const std::string* log : {&o.igc, &o.gpx})
            if (!log->empty() && !watched)
                throw UsageError{std::string(log == &o.igc ? "--igc" : "--gpx") +
                                 " needs a watched object: give --watch NODE"};
        std::unique_ptr<FlightLog> flightLog;
        // The loop above has already refused a flight log without a watched object, so `watched`
        // can be dereferenced here.
        if (!o.igc.empty() || !o.gpx.empty())
            flightLog = std::make_unique<FlightLog>(startedUtc, watched->Path(),
                                                    fs::path(scenePath).stem().string());
        if (!o.telemetry.empty() && !watched)
            throw UsageError{
                std::string("--telemetry needs a watched object: give --watch NODE (no \"") +
                AircraftTags::player + "\" in the scene)"};

        // Columns beyond the standard ones are those of the first scene; a later scene that
        // lacks one reads 0 there.
        const std::vector<std::string> extraColumns = Telemetry::ExtraColumns(engine.scene());
        std::ofstream csv;
        if (!o.telemetry.empty()) {
            csv.open(o.telemetry, std::ios::binary);
            if (!csv) throw UsageError{"cannot write '" + o.telemetry + "'"};
            csv << Telemetry::CsvHeader(extraColumns) << "\n";
        }

        if (!o.audioOut.empty()) {
            try {
                // Started after the scene is loaded and before the first frame, so a scene that
                // fails to load starts no sound file.
                AudioRecorder::Start(o.audioOut);
            } catch (const std::runtime_error& e) {
                throw UsageError{e.what()};
            }
        }

        FlightStats stats;
        const float frameSeconds = 1.0f / static_cast<float>(o.fps);
        auto wallStart = std::chrono::steady_clock::now();
        long long frame = 0;
        bool warnedNonFinite = false;
        for (; frame < frames && !engine.quitRequested(); ++frame) {
            // Remembered before the frame, because a reload shows only as a change of this count
            // across Frame.
            int reloads = engine.reloadCount();
            float seconds = frameSeconds;
            // The recording may end first; leaving here, before `frame` is raised, keeps the count
            // to frames that were flown.
            if (player && !player->BeginFrame(seconds)) break;
            engine.Frame(seconds);
            if (recorder) recorder->EndFrame(seconds);
            if (engine.reloadCount() != reloads)
                watched = findWatched();  // a new scene, new objects
            // With nothing to watch, or once it is destroyed, the run goes on and only the
            // measuring is skipped.
            if (!watched) continue;
            Telemetry::Sample s = Telemetry::Measure(
                engine.scene(), *watched, stats.any ? &stats.last : nullptr, extraColumns);
            if (!stats.any)
                stats.start = s.position;
            else {
                stats.pathLength += (s.position - stats.last.position).Length();
                // The whole step counts as aloft by the height at its end: a sample at 1.02 s and
                // 0.6 m up, after one at 1.00 s, adds 0.02 s; at exactly 0.5 m it would add
                // nothing.
                if (s.heightAboveGround > 0.5f) stats.timeAloft += s.time - stats.last.time;
            }
            if (flightLog)
                flightLog->Add(engine.scene().sceneSettings(),
                               s.position + engine.scene().worldOffset(), s.time);
            stats.maxHeight = std::max(stats.maxHeight, s.position.y);
            stats.minHeight = std::min(stats.minHeight, s.position.y);
            stats.maxSpeed = std::max(stats.maxSpeed, s.velocity.Length());
            // Replaced only now, because the path and time steps above are taken against the
            // previous sample.
            stats.last = s;
            stats.any = true;
            if (csv.is_open()) {
                bool finite = true;
                csv << Telemetry::CsvRow(s, &finite) << "\n";
                // Warned once per run, since a value that stays bad would otherwise print a line
                // for each frame.
                if (!finite && !warnedNonFinite) {
                    warnedNonFinite = true;
                    Log::Warning(Str() << "--telemetry: at " << s.time
                                       << " s a value is not a finite number: its cell is left "
                                          "empty (further ones without a word)");
                }
            }
        }
        // Taken before the outputs are closed and written, so the speed in the summary is that of
        // the simulation loop.
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (csv.is_open()) {
            csv.close();
            // Row writes are not checked one by one: a failure stays in the stream's state and is
            // caught here, after the flush.
            if (!csv) throw UsageError{"cannot write '" + o.telemetry + "'"};
        }
        if (!o.audioOut.empty()) {
            try {
                AudioRecorder::Finish();
            } catch (const std::runtime_error& e) {
                throw UsageError{e.what()};  // a write failure, like the other outputs'
            }
        }
        if (!o.dump.empty()) WriteFile(o.dump, DumpScene(engine.scene()).dump(2) + "\n");
        if (flightLog) {
            if (!o.igc.empty()) WriteFile(o.igc, flightLog->Igc());
            if (!o.gpx.empty()) WriteFile(o.gpx, flightLog->Gpx());
        }
        if (recorder) {
            // Detached first; the same recording then serves both --record and the kept flights.
            recorder->Detach();
            if (!o.record.empty()) {
                try {
                    WriteRecordingFile(o.record, recorder->recording());
                } catch (const std::runtime_error& e) {
                    // Turned into a usage error so that a failed output gives exit code 2, not the
                    // 1 of the last handler.
                    throw UsageError{std::string("--record: ") + e.what()};
                }
            }
            if (keep) KeepFlight(recorder->recording());
        }

        Scene& scene = engine.scene();
        int components = static_cast<int>(scene.ComponentsInOrder().size());
        out << "Aloft headless run: " << (replay ? o.replay : o.scene) << "\n"
            << std::fixed << std::setprecision(2);
        out << "  frames " << frame << ", simulated " << engine.time().time << " s, fixed steps "
            << engine.time().fixedStepCount << ", wall " << wall << " s";
        // Guards the division, as a run of 0 frames may take no measurable time.
        if (wall > 0)
            out << " (" << std::setprecision(0) << engine.time().time / wall << "x real time)"
                << std::setprecision(2);
        out << "\n  objects " << scene.nodeCount() << ", components " << components;
        if (engine.quitRequested()) out << ", quit requested by the scene";
        out << "\n";
        for (const Engine::Announcement& a : engine.announcements())
            out << "  at " << a.time << " s: " << a.message << "\n";
        if (stats.any) {
            Vec3 d = stats.last.position - stats.start;
            // Straight ground distance from first to last sample, height left out: 30 m along x
            // and 40 m along z give 50 m. A circuit back to the start gives about 0, while the
            // path length keeps growing.
            float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
            // The handle is tested again, since the object may be gone by the end while its
            // figures remain.
            out << "  watched " << (watched ? watched->Path() : std::string("(destroyed)"))
                << ": distance " << horizontal << " m (path " << stats.pathLength
                << " m), time aloft " << stats.timeAloft << " s, height " << stats.minHeight << ".."
                << stats.maxHeight << " m, max speed " << stats.maxSpeed
                << " m/s\n  final: position (" << stats.last.position.x << ", "
                << stats.last.position.y << ", " << stats.last.position.z << "), heading "
                << stats.last.heading << ", pitch " << stats.last.pitch << ", bank "
                << stats.last.bank << "\n";
        }
        return 0;
    } catch (const LoadError& e) {
        err << "aloft: " << e.what() << "\n";
        return 2;
    } catch (const UsageError& e) {
        err << "aloft: " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {
        // Takes what neither handler above did: a failure while running rather than a bad argument
        // or file, hence 1.
        err << "aloft: run failed: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace aloft
