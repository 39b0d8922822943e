#include "platform/sdl/WindowedDriver.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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
#include "platform/loop/HeadlessDriver.h"
#include "platform/render/RenderScale.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/sdl/OffscreenContext.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/VirtualJoystickFeed.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Canvas.h"

namespace aloft {

namespace {

constexpr int kMaxSize = 16384;
// Without working vsync (Xvfb, some drivers) the loop would spin: never faster than this.
constexpr double kMinFrameSeconds = 1.0 / 240.0;

struct UsageError {
    std::string message;
};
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
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

bool HasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

std::string Title(const Engine& engine) {
    const auto& list = engine.buildList();
    int index = engine.scene().buildIndex();
    std::string scene = index >= 0 && index < static_cast<int>(list.size()) ? list[index] : "";
    return scene.empty() ? "Aloft" : "Aloft - " + scene;
}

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

std::unique_ptr<SettingsStore> MakeSettings(const std::string& option) {
    if (option == "none") return std::make_unique<SettingsStore>(SettingsStore::InMemory());
    return std::make_unique<SettingsStore>(option.empty() ? SettingsStore::DefaultPath() : option);
}

// The interactive window and its context; SDL's subsystems for the life of the object.
class Window {
public:
    ~Window() {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (started_) SDL_QuitSubSystem(kSubsystems);
    }

    // Fills `why` and returns false when there is no window to be had.
    bool Open(const WindowedOptions& o, std::string& why) {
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
        started_ = true;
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

    void DrawableSize(int& w, int& h) const {
        SDL_GL_GetDrawableSize(window_, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
    }

    void ToggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

private:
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
    for (int n = 2; std::filesystem::exists(name); ++n)
        name = std::string("aloft-") + stamp + "-" + std::to_string(n) + ".png";
    return name;
}

void SaveWindowShot(GlRenderer& renderer, int w, int h, std::ostream& out) {
    std::vector<uint8_t> rgba;
    const std::string name = NewShotName();
    if (!renderer.ReadPixels(w, h, rgba) || !GlRenderer::WritePng(name, w, h, rgba)) {
        out << "Aloft: screenshot failed (cannot read the frame or write " << name << ")\n"
            << std::flush;
        return;
    }
    out << "Aloft: screenshot " << name << " (" << w << "x" << h << ")\n" << std::flush;
}

int RunInteractive(const WindowedOptions& o, std::ostream& out, std::string* noWindowReason) {
    Input input = MakeInput(o.scene, o.bindings);
    Window window;
    std::string why;
    if (!window.Open(o, why)) {
        if (noWindowReason != nullptr) *noWindowReason = why;
        return kNoWindow;
    }
    SdlInput sdlInput;
    sdlInput.SetWindow(window.handle());
    std::unique_ptr<VirtualJoystickFeed> virtualJoystick;
    if (!o.virtualJoystick.empty())
        virtualJoystick = std::make_unique<VirtualJoystickFeed>(o.virtualJoystick);
    std::unique_ptr<AudioBackend> audio = OpenALBackend::Create();
    AudioSystem::SetOutput(audio.get());
    struct OutputReset {
        ~OutputReset() { AudioSystem::SetOutput(nullptr); }
    } outputReset;

    std::unique_ptr<SettingsStore> settings = MakeSettings(o.settings);
    int drawableWidth = 1, drawableHeight = 1;
    GlRenderer renderer;
    RenderScale renderScale;
    renderScale.SetQuality(StoredQuality(*settings, true));
    // Declared after the renderer and the sound: the scene goes first, while they still live.
    Engine engine(input, *settings, o.seed);
    engine.SetInputBackend(&sdlInput);
    engine.render = [&](Engine& e) {
        renderer.Draw(e.scene(), drawableWidth, drawableHeight, renderScale.scale());
    };
    window.DrawableSize(drawableWidth, drawableHeight);
    Canvas::SetScreenSize(static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
    engine.LoadScene(o.scene);
    SDL_SetWindowTitle(window.handle(), Title(engine).c_str());
    out << "Aloft: flying " << o.scene
        << " (Escape quits, F11 toggles full screen, F12 saves a screenshot)\n"
        << std::flush;

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
    double last = now();
    double elapsed = 0.0;
    float frameSeconds = 1.0f / 60.0f;  // the first frame has no measured length
    int reloads = engine.reloadCount();
    // The limiter keeps a steady beat: each frame is due one period after the last one was
    // due, and a late frame starts the beat again instead of rushing to catch up.
    const int refresh = window.RefreshRate();
    const double period = o.frameLimit ? 1.0 / refresh : kMinFrameSeconds;
    renderScale.SetBudget(1.0f / static_cast<float>(refresh));
    double due = last + period;
    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = last;
    long long drawn = 0;
    double scaleSum = 0.0;
    for (long long frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
        const double frameStart = now();
        renderScale.SetQuality(StoredQuality(*settings, false));
        scaleSum += renderScale.scale();
        window.DrawableSize(drawableWidth, drawableHeight);
        Canvas::SetScreenSize(static_cast<float>(drawableWidth),
                              static_cast<float>(drawableHeight));
        if (virtualJoystick) virtualJoystick->Poll();
        engine.Frame(frameSeconds);
        // The frame is still in the back buffer until the swap.
        if (sdlInput.TakeScreenshotRequest())
            SaveWindowShot(renderer, drawableWidth, drawableHeight, out);
        SDL_GL_SwapWindow(window.handle());
        const double work = now() - frameStart;
        ++drawn;
        if (sdlInput.quitRequested() || engine.quitRequested()) break;
        if (sdlInput.TakeFullscreenToggle()) window.ToggleFullscreen();
        if (engine.reloadCount() != reloads) {
            reloads = engine.reloadCount();
            SDL_SetWindowTitle(window.handle(), Title(engine).c_str());
            // A restart after a crash starts level: the stand-in phone kept the tilt that
            // crashed it and dived again at once.
            sdlInput.LevelTilt();
        }
        // Sleeps, never spins: a millisecond early or late evens out on the beat.
        if (double early = due - now(); early > 0.0)
            SDL_Delay(static_cast<Uint32>(std::lround(early * 1000.0)));
        const double t = now();
        due = t - due > period ? t + period : due + period;
        const double seconds = t - last;
        last = t;
        frameSeconds = static_cast<float>(seconds);
        renderScale.AddFrame(static_cast<float>(work), frameSeconds);
        elapsed += seconds;
        if (o.seconds >= 0.0 && elapsed >= o.seconds) break;
    }
    if (o.stats) {
        const double wall = std::max(now() - wallStart, 1e-9);
        const double cpu = ProcessCpuSeconds() - cpuStart;
        const double perFrame = drawn > 0 ? cpu / static_cast<double>(drawn) * 1000.0 : 0.0;
        out << "Aloft: " << drawn << " frames in " << wall << " s ("
            << static_cast<double>(drawn) / wall << " a second; display " << refresh
            << " Hz, limit " << (o.frameLimit ? "on" : "off") << "), CPU " << perFrame
            << " ms a frame over all threads; quality " << RenderScale::Name(renderScale.quality())
            << ", 3D view at " << renderScale.scale() << " of the screen at the end, "
            << (drawn > 0 ? scaleSum / static_cast<double>(drawn) : 1.0) << " on average\n"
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
        if (std::string bad = CheckRunLength(o.seconds, o.frames, o.fps); !bad.empty())
            throw UsageError{bad};
        return o.screenshot.empty() ? RunInteractive(o, out, noWindowReason)
                                    : RunScreenshot(o, out);
    } catch (const LoadError& e) {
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
