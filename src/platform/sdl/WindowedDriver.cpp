#include "platform/sdl/WindowedDriver.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/openal/OpenALBackend.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightLog.h"
#include "platform/loop/FlightsFolder.h"
#include "platform/loop/Ghost.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/loop/ReplayBar.h"
#include "platform/loop/ReplaySession.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/AircraftTags.h"
#include "platform/sdl/OffscreenContext.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/VirtualJoystickFeed.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace {

namespace fs = std::filesystem;

// Upper bound for width and height alike, inclusive; RunWindowed checks it before either path runs
// and quotes it in the message.
constexpr int kMaxSize = 16384;
// Without working vsync (Xvfb, some drivers) the loop would spin: never faster than this.
constexpr double kMinFrameSeconds = 1.0 / 240.0;

// Bad arguments, ending in exit code 2. It does not derive from std::exception, so RunWindowed
// needs a handler of its own for it.
struct UsageError {
    std::string message;
};
// A failure after the arguments were accepted, ending in exit code 1; like UsageError it needs its
// own handler.
struct RunError {
    std::string message;
};

// CPU seconds of every thread of the process so far (the software renderer draws on several).
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    // User and system time are added, each from whole seconds plus microseconds: 3 s and 250000 us
    // give 3.25.
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// A variable that is set but empty counts as not set.
bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

std::string Title(const Engine& engine) {
    const auto& list = engine.buildList();
    // The index can fall outside the build list, so both ends are checked before it is used; then
    // the title is plain "Aloft".
    int index = engine.scene().buildIndex();
    std::string scene = index >= 0 && index < static_cast<int>(list.size()) ? list[index] : "";
    return scene.empty() ? "Aloft" : "Aloft - " + scene;
}

// An explicit option wins over the scene's default path. When both are empty, the Input keeps the
// bindings it was constructed with.
Input MakeInput(const std::string& scene, const std::string& bindingsOption) {
    std::string path = bindingsOption.empty() ? DefaultBindingsPath(scene) : bindingsOption;
    Input input;
    if (!path.empty()) input.SetBindings(InputBindings::FromFile(path));
    return input;
}

// The stored picture quality; an unknown text reads as Auto, with one warning when `warn`.
RenderScale::Quality StoredQuality(const SettingsStore& settings, bool warn) {
    const std::string text = settings.GetString(RenderScale::kSettingKey);
    bool known = true;
    const RenderScale::Quality q = RenderScale::Parse(text, &known);
    if (!known && warn && settings.HasKey(RenderScale::kSettingKey))
        Log::Warning(Str() << "settings: " << RenderScale::kSettingKey << " '" << text
                           << "' is none of Auto, Low, High: Auto");
    return q;
}

// "none" is taken as a keyword, so a settings file of that name has to be given as "./none". The
// caller owns the store and must keep it alive as long as the engine that refers to it.
std::unique_ptr<SettingsStore> MakeSettings(const std::string& option) {
    if (option == "none") return std::make_unique<SettingsStore>(SettingsStore::InMemory());
    return std::make_unique<SettingsStore>(option.empty() ? SettingsStore::DefaultPath() : option);
}

// The interactive window and its context; SDL's subsystems for the life of the object.
class Window {
public:
    // Undoes Open in reverse: the context before its window, the window before the video
    // subsystem. Open can stop after any step, so each part is released only if it was reached.
    ~Window() {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (started_) SDL_QuitSubSystem(kSubsystems);
    }

    // Fills `why` and returns false when there is no window to be had.
    bool Open(const WindowedOptions& o, std::string& why) {
        // Tested before SDL is touched. SDL_VIDEODRIVER counts too, because it can select a driver
        // that needs neither display variable.
        if (!HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY") && !HasEnv("SDL_VIDEODRIVER")) {
            why = "no display (DISPLAY is not set)";
            return false;
        }
        // SDL turns the desktop's compositor off by default, which makes other windows flicker
        // while a windowed flight runs.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(kSubsystems) != 0) {
            why = std::string("SDL: ") + SDL_GetError();
            return false;
        }
        // Set as soon as the subsystems are up, so that a failure further down still shuts them
        // down in the destructor.
        started_ = true;
        // SDL applies these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Aloft", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                   o.height, flags);
        if (window_ == nullptr) {
            why = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        // Plain vsync first, then adaptive vsync if that is refused. If both are refused, the due
        // time in RunInteractive is what holds the frame rate down.
        if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(-1);
        SDL_SetWindowMinimumSize(window_, 320, 200);
        return true;
    }

    SDL_Window* handle() const { return window_; }

    // The refresh rate of the display the window is on, in Hz; 60 when it does not say.
    int RefreshRate() const {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return 60;
    }

    // Pixels, which on a high-DPI display can exceed the window size in points. The floor of 1
    // keeps a zero-sized drawable from reaching the renderer and the canvas.
    void DrawableSize(int& w, int& h) const {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }

    void ToggleFullscreen() {
        // SDL's desktop full-screen flag includes the ordinary full-screen bit, so this test is
        // true for either kind.
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

private:
    // One mask serves both start and quit, which keeps SDL's per-subsystem reference counts
    // balanced.
    static constexpr Uint32 kSubsystems =
        SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool started_ = false;
};

// "aloft-YYYYMMDD-HHMMSS.png" in the working directory, "-2", "-3", ... when taken within the
// same second, so a shot never replaces an earlier one.
std::string NewShotName() {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string name = std::string("aloft-") + stamp + ".png";
    // Counting starts at 2 because the name without a suffix is the first: if that and "-2" exist,
    // the result ends in "-3".
    for (int n = 2; std::filesystem::exists(name); ++n)
        name = std::string("aloft-") + stamp + "-" + std::to_string(n) + ".png";
    return name;
}

void SaveWindowShot(GlRenderer& renderer, int w, int h, std::ostream& out) {
    std::vector<uint8_t> rgba;
    const std::string name = NewShotName();
    // The file is not written when the read fails. Either failure is only reported, so the flight
    // goes on.
    if (!renderer.ReadPixels(w, h, rgba) || !GlRenderer::WritePng(name, w, h, rgba)) {
        out << "Aloft: screenshot failed (cannot read the frame or write " << name << ")\n"
            << std::flush;
        return;
    }
    out << "Aloft: screenshot " << name << " (" << w << "x" << h << ")\n" << std::flush;
}

// What the window holds for the whole run: the window, its input, sound and renderer.
struct WindowRun {
    WindowRun(const WindowedOptions& options, std::ostream& stream) : o(options), out(stream) {}
    const WindowedOptions& o;
    std::ostream& out;
    Window window;
    SdlInput sdlInput;
    std::unique_ptr<AudioBackend> audio;
    GlRenderer* renderer = nullptr;
    // A test hook (--virtual-joystick): a virtual joystick driven from a file.
    std::unique_ptr<VirtualJoystickFeed> virtualJoystick;
    int drawableWidth = 1, drawableHeight = 1;
    int refresh = 60;
    double period = 1.0 / 60.0;
    // For --stats: the live flights' picture quality and 3D view scale.
    RenderScale::Quality quality = RenderScale::Quality::Auto;
    float scale = 1.0f;
    double scaleSum = 0.0;
    long long scaled = 0;
};

// A stamped name for a saved file, beside the screenshots.
std::string NewLogName(const char* extension) {
    std::string name = NewShotName();
    return name.substr(0, name.size() - 4) + extension;
}

void SaveFlightLog(const FlightLog& log, std::ostream& out) {
    const std::string igc = NewLogName(".igc"), gpx = igc.substr(0, igc.size() - 4) + ".gpx";
    std::ofstream a(igc, std::ios::binary), b(gpx, std::ios::binary);
    a << log.Igc();
    b << log.Gpx();
    a.close();
    b.close();
    if (!a || !b)
        out << "Aloft: flight log not saved (cannot write " << igc << ")\n" << std::flush;
    else
        out << "Aloft: flight log " << igc << " and " << gpx << " (" << log.fixes().size()
            << " fixes)\n"
            << std::flush;
}

enum class LiveEnd { Quit, Replay };

// One flight of the scene with the live controls, recorded and kept when it ends.
LiveEnd FlyLive(WindowRun& w, long long& frame) {
    const WindowedOptions& o = w.o;
    std::ostream& out = w.out;
    Input input = MakeInput(o.scene, o.bindings);
    std::unique_ptr<SettingsStore> settings = MakeSettings(o.settings);
    GlRenderer& renderer = *w.renderer;
    RenderScale renderScale;
    renderScale.SetQuality(StoredQuality(*settings, true));
    // Declared after the renderer and the sound: the scene goes first, while they still live.
    Engine engine(input, *settings, o.seed);
    engine.SetInputBackend(&w.sdlInput);
    engine.render = [&](Engine& e) {
        renderer.Draw(e.scene(), w.drawableWidth, w.drawableHeight, renderScale.scale());
    };
    w.window.DrawableSize(w.drawableWidth, w.drawableHeight);
    Canvas::SetScreenSize(static_cast<float>(w.drawableWidth),
                          static_cast<float>(w.drawableHeight));
    FlightRecording start = NewFlight(
        "window", o.scene, o.seed, o.bindings.empty() ? DefaultBindingsPath(o.scene) : o.bindings,
        *settings, 0, Canvas::screenSize());
    const int64_t started = start.started;
    // The race against the course's best flight, flown (silently) before this scene loads.
    AudioSystem::SetOutput(nullptr);
    GhostRace race(o.scene);
    AudioSystem::SetOutput(w.audio.get());
    Canvas::SetScreenSize(static_cast<float>(w.drawableWidth),
                          static_cast<float>(w.drawableHeight));
    engine.LoadScene(o.scene);
    // Every flight in the window is kept among the last flights when it ends.
    FlightRecorder recorder(input, std::move(start));
    struct KeepAtEnd {
        FlightRecorder& r;
        GhostRace& race;
        std::ostream& out;
        ~KeepAtEnd() {
            r.Detach();
            if (r.recording().FrameCount() > 0) KeepFlight(r.recording());
            if (race.Finish(r.recording()))
                out << "Aloft: a new best of the course (" << race.bestSeconds()
                    << " s): the ghost from now on\n"
                    << std::flush;
        }
    } keepAtEnd{recorder, race, out};
    FlightLog log(started, "Aircraft", fs::path(o.scene).stem().string());
    SDL_SetWindowTitle(w.window.handle(), Title(engine).c_str());

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double last = now();
    double elapsed = 0.0;
    float frameSeconds = 1.0f / 60.0f;  // the first frame has no measured length
    int reloads = engine.reloadCount();
    renderScale.SetBudget(1.0f / static_cast<float>(w.refresh));
    double due = last + w.period;
    for (; o.frames < 0 || frame < o.frames; ++frame) {
        const double frameStart = now();
        renderScale.SetQuality(StoredQuality(*settings, false));
        w.quality = renderScale.quality();
        w.scale = renderScale.scale();
        w.scaleSum += renderScale.scale();
        ++w.scaled;
        w.window.DrawableSize(w.drawableWidth, w.drawableHeight);
        Canvas::SetScreenSize(static_cast<float>(w.drawableWidth),
                              static_cast<float>(w.drawableHeight));
        recorder.Screen(Canvas::screenSize());
        if (w.virtualJoystick) w.virtualJoystick->Poll();
        engine.Frame(frameSeconds);
        recorder.EndFrame(frameSeconds);
        race.AfterFrame(engine);
        if (SceneNode* aircraft = FindPlayerAircraft(engine.scene()))
            log.Add(engine.scene().sceneSettings(),
                    aircraft->position() + engine.scene().worldOffset(), engine.time().time);
        // The frame is still in the back buffer until the swap.
        if (w.sdlInput.TakeScreenshotRequest())
            SaveWindowShot(renderer, w.drawableWidth, w.drawableHeight, out);
        SDL_GL_SwapWindow(w.window.handle());
        const double work = now() - frameStart;
        if (w.sdlInput.quitRequested() || engine.quitRequested()) return LiveEnd::Quit;
        if (engine.TakeFlightLogRequest()) SaveFlightLog(log, out);
        if (engine.TakeReplayRequest()) {
            ++frame;
            return LiveEnd::Replay;
        }
        if (w.sdlInput.TakeFullscreenToggle()) w.window.ToggleFullscreen();
        if (engine.reloadCount() != reloads) {
            reloads = engine.reloadCount();
            SDL_SetWindowTitle(w.window.handle(), Title(engine).c_str());
            // A restart after a crash starts level: the stand-in phone kept the tilt that
            // crashed it and dived again at once.
            w.sdlInput.LevelTilt();
        }
        // Sleeps, never spins: a millisecond early or late evens out on the beat.
        if (double early = due - now(); early > 0.0)
            SDL_Delay(static_cast<Uint32>(std::lround(early * 1000.0)));
        const double t = now();
        due = t - due > w.period ? t + w.period : due + w.period;
        const double seconds = t - last;
        last = t;
        frameSeconds = RoundedFrameSeconds(seconds);
        renderScale.AddFrame(static_cast<float>(work), frameSeconds);
        elapsed += seconds;
        if (o.seconds >= 0.0 && elapsed >= o.seconds) return LiveEnd::Quit;
    }
    return LiveEnd::Quit;
}

// Where the replay is watched from: as the flight was flown, or from a view of the viewer's.
struct ReplayView {
    enum Mode { Recorded, Chase, Pilot, Ground, Free, kCount };
    Mode mode = Recorded;
    Vec3 freePosition, groundPosition;
    float freeYaw = 0.0f, freePitch = 10.0f;
    bool placed = false;
    static const char* Name(Mode m) {
        static const char* names[] = {"as flown", "chase", "pilot", "ground", "free"};
        return names[m];
    }
    // I/K move the free camera on and back, J/L turn it, U/O raise and lower it.
    void Steer(const Input& keys, float seconds) {
        if (mode != Free) return;
        const float turn = 60.0f * seconds, move = 20.0f * seconds;
        if (keys.GetKey("J")) freeYaw -= turn;
        if (keys.GetKey("L")) freeYaw += turn;
        const Vec3 ahead = Quat::Euler(0.0f, freeYaw, 0.0f) * Vec3::Forward();
        if (keys.GetKey("I")) freePosition = freePosition + ahead * move;
        if (keys.GetKey("K")) freePosition = freePosition - ahead * move;
        if (keys.GetKey("U")) freePosition.y += move;
        if (keys.GetKey("O")) freePosition.y -= move;
    }
    void Next(Scene& scene) {
        mode = static_cast<Mode>((mode + 1) % kCount);
        if (mode == Free || !placed) {
            if (Camera* cam = Camera::Main(scene)) {
                freePosition = cam->node().position();
                freeYaw = cam->node().eulerAngles().y;
            }
        }
        if (SceneNode* a = FindPlayerAircraft(scene); a && !placed) {
            groundPosition = a->position() + Vec3{12.0f, 1.5f, 12.0f};
            placed = true;
        }
    }
    // Draws the scene from the view; the camera is put back after, so the flight never sees it.
    void Draw(Scene& scene, GlRenderer& renderer, int w, int h) const {
        Camera* cam = Camera::Main(scene);
        SceneNode* a = FindPlayerAircraft(scene);
        if (mode == Recorded || !cam || !a) {
            renderer.Draw(scene, w, h, 1.0f);
            return;
        }
        SceneNode& n = cam->node();
        const Vec3 p0 = n.position();
        const Quat r0 = n.rotation();
        const Vec3 at = a->position();
        Vec3 flat = a->forward();
        flat.y = 0.0f;
        flat = flat.SqrLength() > 1e-6f ? flat.Normalized() : Vec3::Forward();
        Vec3 from = at;
        Quat look = a->rotation();
        switch (mode) {
            case Chase:
                from = at - flat * 9.0f + Vec3::Up() * 2.5f;
                break;
            case Pilot:
                from = at + a->up() * 0.25f + a->forward() * 0.3f;
                break;
            case Ground:
                from = groundPosition;
                break;
            case Free:
                from = freePosition;
                break;
            default:
                break;
        }
        if (mode == Chase || mode == Ground) look = Quat::LookRotation(at - from);
        if (mode == Free) look = Quat::Euler(freePitch, freeYaw, 0.0f);
        n.SetPositionAndRotation(from, look);
        renderer.Draw(scene, w, h, 1.0f);
        n.SetPositionAndRotation(p0, r0);
    }
};

enum class ReplayEnd { Quit, BackToFlying };

// A recording in the window: Space pauses, Up and Down double and halve the speed (0.25x to
// 4x), Left and Right seek 10 s back and on, Home goes to the start, V changes the view (as
// flown, chase, pilot, ground, free: I/K/J/L/U/O steer it), Escape goes back to flying; Return
// or a flying key (W, A, S, D) takes over and flies on from there. A bar along the bottom (and
// the title) shows where the replay stands; a tap on it, or a drag let go over it, seeks there.
ReplayEnd WatchReplay(WindowRun& w, const std::string& file, long long& frame) {
    const WindowedOptions& o = w.o;
    std::ostream& out = w.out;
    GlRenderer& renderer = *w.renderer;
    FlightRecording recording = ReadRecordingFile(file);
    w.window.DrawableSize(w.drawableWidth, w.drawableHeight);
    AudioSystem::SetOutput(nullptr);
    ReplaySession session(std::move(recording), file);
    AudioSystem::SetOutput(w.audio.get());
    // The viewer's keys: read here, never given to the replayed flight.
    Input viewer = MakeInput(session.original().scene, "");
    out << "Aloft: replaying " << file
        << " (Space pauses, Up/Down speed, Left/Right seek 10 s, V view, Return takes over, "
           "Escape flies again)\n"
        << std::flush;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double last = now(), owed = 0.0, elapsed = 0.0;
    float speed = 1.0f;
    bool paused = false;
    float frameSeconds = 1.0f / 60.0f;
    ReplayView view;
    ReplayBar bar;
    struct KeepAtEnd {
        ReplaySession& s;
        ~KeepAtEnd() {
            if (s.takenOver()) KeepFlight(s.recording());
        }
    } keepAtEnd{session};
    w.sdlInput.TakeQuitRequest();
    for (; o.frames < 0 || frame < o.frames; ++frame) {
        w.window.DrawableSize(w.drawableWidth, w.drawableHeight);
        const Vec2 screen{static_cast<float>(w.drawableWidth),
                          static_cast<float>(w.drawableHeight)};
        if (session.takenOver()) {
            Canvas::SetScreenSize(screen.x, screen.y);
            session.FlyFrame(frameSeconds, screen);
            renderer.Draw(session.engine().scene(), w.drawableWidth, w.drawableHeight, 1.0f);
        } else {
            viewer.BeginFrame();
            w.sdlInput.Poll(viewer, 0.0);
            viewer.EndEvents(frameSeconds);
            if (viewer.GetKeyDown("Space")) paused = !paused;
            if (viewer.GetKeyDown("Up")) speed = std::min(speed * 2.0f, 4.0f);
            if (viewer.GetKeyDown("Down")) speed = std::max(speed * 0.5f, 0.25f);
            if (viewer.GetKeyDown("V")) view.Next(session.engine().scene());
            view.Steer(viewer, frameSeconds);
            const bool back = viewer.GetKeyDown("Left"), on = viewer.GetKeyDown("Right");
            const bool home = viewer.GetKeyDown("Home");
            // A press on the bar seeks there, and so does letting go of a drag begun on it.
            const float share = bar.SeekAsked(viewer);
            if (back || on || home || share >= 0.0f) {
                AudioSystem::SetOutput(nullptr);  // a seek flies silently
                const double t0 = now();
                session.SeekSeconds(share >= 0.0f ? share * session.original().Seconds()
                                    : home        ? 0.0
                                                  : session.seconds() + (on ? 10.0 : -10.0));
                AudioSystem::SetOutput(w.audio.get());
                out << "Aloft: sought to " << session.seconds() << " s in " << (now() - t0) * 1000.0
                    << " ms\n"
                    << std::flush;
                owed = 0.0;
            }
            const bool touched = viewer.GetKeyDown("Return") || viewer.GetKeyDown("W") ||
                                 viewer.GetKeyDown("S") || viewer.GetKeyDown("A") ||
                                 viewer.GetKeyDown("D");
            if (touched) {
                session.TakeOver(w.sdlInput);
                out << "Aloft: taken over at " << session.seconds() << " s\n" << std::flush;
            } else {
                // Recorded frames as the wall clock times the speed allows, at most 8 a frame.
                owed = paused ? 0.0 : std::min(owed + frameSeconds * speed, 0.5);
                for (int ran = 0; owed > 0.0 && ran < 8 && !session.atEnd(); ++ran) {
                    const double before = session.seconds();
                    session.Step();
                    owed -= session.seconds() - before;
                }
            }
            view.Draw(session.engine().scene(), renderer, w.drawableWidth, w.drawableHeight);
            bar.Show(session, speed, paused, ReplayView::Name(view.mode));
            renderer.DrawUi(bar.scene(), w.drawableWidth, w.drawableHeight);
            const int at = static_cast<int>(session.seconds());
            const int length = static_cast<int>(session.original().Seconds());
            // A bar of twenty: how far the replay is.
            std::string bar(20, '-');
            for (int i = 0; i < 20 && length > 0 && i < at * 20 / length; ++i) bar[i] = '#';
            char title[200];
            std::snprintf(title, sizeof title, "Aloft - replay [%s] %d:%02d / %d:%02d  %gx  %s%s",
                          bar.c_str(), at / 60, at % 60, length / 60, length % 60, speed,
                          ReplayView::Name(view.mode),
                          paused            ? "  paused"
                          : session.atEnd() ? "  end"
                                            : "");
            SDL_SetWindowTitle(w.window.handle(), session.takenOver() ? "Aloft - flying" : title);
        }
        if (w.sdlInput.TakeScreenshotRequest())
            SaveWindowShot(renderer, w.drawableWidth, w.drawableHeight, out);
        SDL_GL_SwapWindow(w.window.handle());
        if (session.engine().quitRequested()) return ReplayEnd::Quit;
        if (w.sdlInput.quitRequested()) {
            if (session.takenOver() || w.sdlInput.windowClosed()) return ReplayEnd::Quit;
            w.sdlInput.TakeQuitRequest();
            ++frame;
            return ReplayEnd::BackToFlying;
        }
        if (w.sdlInput.TakeFullscreenToggle()) w.window.ToggleFullscreen();
        if (double early = last + w.period - now(); early > 0.0)
            SDL_Delay(static_cast<Uint32>(std::lround(early * 1000.0)));
        const double t = now();
        frameSeconds = RoundedFrameSeconds(t - last);
        elapsed += t - last;
        last = t;
        if (o.seconds >= 0.0 && elapsed >= o.seconds) return ReplayEnd::Quit;
    }
    return ReplayEnd::Quit;
}

// The newest kept flight, or a UsageError saying there is none.
std::string LastFlight(const std::string& asked) {
    if (asked != "last") return asked;
    const std::vector<std::string> kept = KeptFlights();
    if (kept.empty()) throw UsageError{"no flight kept yet in " + FlightsFolder()};
    return kept.back();
}

int RunInteractive(const WindowedOptions& o, std::ostream& out, std::string* noWindowReason) {
    if (!o.replay.empty())
        (void)ReadRecordingFile(LastFlight(o.replay));  // refused before a window
    WindowRun w{o, out};
    std::string why;
    if (!w.window.Open(o, why)) {
        if (noWindowReason != nullptr) *noWindowReason = why;
        return kNoWindow;
    }
    w.sdlInput.SetWindow(w.window.handle());
    if (!o.virtualJoystick.empty())
        w.virtualJoystick = std::make_unique<VirtualJoystickFeed>(o.virtualJoystick);
    w.audio = OpenALBackend::Create();
    AudioSystem::SetOutput(w.audio.get());
    struct OutputReset {
        ~OutputReset() { AudioSystem::SetOutput(nullptr); }
    } outputReset;
    GlRenderer renderer;
    w.renderer = &renderer;
    w.refresh = w.window.RefreshRate();
    // The limiter keeps a steady beat: each frame is due one period after the last one was
    // due, and a late frame starts the beat again instead of rushing to catch up.
    w.period = o.frameLimit ? 1.0 / w.refresh : kMinFrameSeconds;
    out << "Aloft: flying " << o.scene
        << " (Escape quits, F11 toggles full screen, F12 saves a screenshot)\n"
        << std::flush;
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    long long frame = 0;
    for (bool replay = !o.replay.empty();;) {
        if (replay) {
            if (WatchReplay(w, LastFlight(o.replay.empty() ? "last" : o.replay), frame) ==
                ReplayEnd::Quit)
                break;
        } else if (FlyLive(w, frame) == LiveEnd::Quit) {
            break;
        }
        replay = !replay;
        if (o.frames >= 0 && frame >= o.frames) break;
    }
    if (o.stats) {
        const double wall = std::max(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
            1e-9);
        const double cpu = ProcessCpuSeconds() - cpuStart;
        const double perFrame = frame > 0 ? cpu / static_cast<double>(frame) * 1000.0 : 0.0;
        out << "Aloft: " << frame << " frames in " << wall << " s ("
            << static_cast<double>(frame) / wall << " a second; display " << w.refresh
            << " Hz, limit " << (o.frameLimit ? "on" : "off") << "), CPU " << perFrame
            << " ms a frame over all threads; quality " << RenderScale::Name(w.quality)
            << ", 3D view at " << w.scale << " of the screen at the end, "
            << (w.scaled > 0 ? w.scaleSum / static_cast<double>(w.scaled) : 1.0) << " on average\n"
            << std::flush;
    }
    return 0;
}

int RunScreenshot(const WindowedOptions& o, std::ostream& out) {
    long long frames = o.frames < 0 ? 1 : o.frames;
    if (frames < 1) throw UsageError{"--screenshot needs at least one frame (--frames N, N >= 1)"};
    Input input = MakeInput(o.scene, o.bindings);
    std::unique_ptr<SettingsStore> settings = MakeSettings(o.settings);
    Canvas::SetScreenSize(static_cast<float>(o.width), static_cast<float>(o.height));
    // A bad scene fails before any GL work. The scene holds no GL objects, so it may outlive
    // the context declared after it.
    Engine engine(input, *settings, o.seed);
    engine.LoadScene(o.scene);
    OffscreenContext context(o.width, o.height);
    if (!context.ok()) throw RunError{"--screenshot: no offscreen OpenGL 3.3: " + context.error()};
    GlRenderer renderer;
    // Offscreen there is no frame budget to hold: Auto draws at full scale, Low at its own.
    const float sceneScale =
        StoredQuality(*settings, true) == RenderScale::Quality::Low ? RenderScale::kLow : 1.0f;
    long long frame = 0;
    bool written = false;
    auto draw = [&](Scene& scene, bool capture) {
        context.BindForDrawing();
        renderer.Draw(scene, o.width, o.height, sceneScale);
        if (!capture) return;
        context.Resolve();
        std::vector<uint8_t> rgba;
        if (!renderer.ReadPixels(o.width, o.height, rgba))
            throw RunError{"--screenshot: cannot read the frame back"};
        if (!GlRenderer::WritePng(o.screenshot, o.width, o.height, rgba))
            throw RunError{"--screenshot: cannot write '" + o.screenshot + "'"};
        written = true;
    };
    engine.render = [&](Engine& e) { draw(e.scene(), frame == frames - 1); };
    const float step = 1.0f / static_cast<float>(o.fps);
    for (; frame < frames && !engine.quitRequested(); ++frame) engine.Frame(step);
    if (!written) draw(engine.scene(), true);  // the scene quit early: its last state
    out << "Aloft: wrote " << o.screenshot << " (" << o.width << "x" << o.height << ", frame "
        << frame << ")\n";
    return 0;
}

}  // namespace

int RunWindowed(const WindowedOptions& o, std::ostream& out, std::ostream& err,
                std::string* noWindowReason) {
    try {
        if (o.scene.empty()) throw UsageError{"no scene given (--scene FILE)"};
        if (o.width < 1 || o.width > kMaxSize || o.height < 1 || o.height > kMaxSize)
            throw UsageError{"--width and --height must be 1.." + std::to_string(kMaxSize)};
        if (o.fps < 1 || o.fps > 10000) throw UsageError{"--fps must be 1..10000"};
        // Runs after the fps check, so the rate it receives is already in range. A non-empty
        // result is the error text.
        if (std::string bad = CheckRunLength(o.seconds, o.frames, o.fps); !bad.empty())
            throw UsageError{bad};
        return o.screenshot.empty() ? RunInteractive(o, out, noWindowReason)
                                    : RunScreenshot(o, out);
    } catch (const LoadError& e) {
        // Handled ahead of the general handler, so an unreadable or malformed file returns 2 and
        // not 1. By the time a handler runs, unwinding has already released the window, context
        // and engine.
        err << "aloft: " << e.what() << "\n";
        return 2;
    } catch (const UsageError& e) {
        err << "aloft: " << e.message << "\n";
        return 2;
    } catch (const RunError& e) {
        err << "aloft: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "aloft: run failed: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace aloft
