// aloft: the interactive flight simulator, and with --headless its scripted runner.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/loop/HeadlessDriver.h"
#include "platform/sdl/WindowedDriver.h"

namespace {

// The default scene, found from the working directory or from the source tree.
std::string DefaultScene() {
    const char* candidates[] = {"assets/scenes/default.json",
#ifdef ALOFT_SOURCE_DIR
                                ALOFT_SOURCE_DIR "/assets/scenes/default.json"
#endif
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return "assets/scenes/default.json";
}

// A flag given on the command line for the other driver: the first one's name, or "".
std::string FirstGiven(std::initializer_list<const CLI::Option*> options) {
    for (const CLI::Option* o : options)
        if (o->count() > 0) return o->get_name();
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Aloft: a real-time flight simulator for model aircraft"};
    aloft::HeadlessOptions o;
    aloft::WindowedOptions w;
    bool headless = false;
    app.add_flag("--headless", headless,
                 "run without a window: fixed frame rate, scripted input, summary");
    app.add_option("--scene", o.scene, "scene file (default assets/scenes/default.json)");
    app.add_option("--seconds", o.seconds,
                   "seconds to run (headless: simulated, default 10; window: wall clock)");
    app.add_option("--frames", o.frames,
                   "frames to run (overrides --seconds headless; screenshots: default 1)");
    app.add_option("--fps", o.fps,
                   "frames per simulated second (headless and screenshots; default 60)");
    app.add_option("--seed", o.seed, "random seed (default 1)");
    auto* input = app.add_option("--input", o.input, "input timeline file (headless)");
    auto* telemetry =
        app.add_option("--telemetry", o.telemetry,
                       "write one CSV row per frame for the watched object (headless)");
    auto* watch = app.add_option(
        "--watch", o.watch,
        "object to watch, by name or path (headless; default: the \"Aircraft_Player\" object)");
    auto* dump = app.add_option("--dump", o.dump,
                                "write every object and field as JSON at the end (headless)");
    auto* audioOut = app.add_option("--audio-out", o.audioOut,
                                    "write the run's sound to a 16-bit stereo WAV file (headless)");
    app.add_option("--settings", o.settings,
                   "settings file, or \"none\" to keep settings in memory");
    app.add_option("--bindings", o.bindings,
                   "input bindings file (default assets/input/bindings.json)");
    auto* width = app.add_option("--width", w.width, "window or screenshot width (default 1280)");
    auto* height =
        app.add_option("--height", w.height, "window or screenshot height (default 720)");
    auto* fullscreen =
        app.add_flag("--fullscreen", w.fullscreen, "start full screen (F11 toggles)");
    auto* screenshot =
        app.add_option("--screenshot", w.screenshot,
                       "render offscreen, write the last frame to this PNG and exit");
    try {
        app.parse(argc, argv);
        std::string misplaced = headless ? FirstGiven({width, height, fullscreen, screenshot})
                                         : FirstGiven({input, telemetry, watch, dump, audioOut});
        if (!misplaced.empty())
            throw CLI::ValidationError(misplaced, headless
                                                      ? "is for the window driver: drop --headless"
                                                      : "is for headless runs: add --headless");
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, exit code 2, like every other bad input.
        std::cerr << "aloft: " << e.what() << " (see --help)\n";
        return 2;
    }
    if (o.scene.empty()) o.scene = DefaultScene();
    if (headless) return aloft::RunHeadless(o, std::cout, std::cerr);

    w.scene = o.scene;
    w.seed = o.seed;
    w.settings = o.settings;
    w.bindings = o.bindings;
    w.frames = o.frames;
    w.seconds = o.seconds;
    w.fps = o.fps;
    std::string noWindow;
    int code = aloft::RunWindowed(w, std::cout, std::cerr, &noWindow);
    if (code != aloft::kNoWindow) return code;

    // So that `aloft` always does something useful: fly the scene headless instead.
    if (o.seconds < 0 && o.frames < 0) o.seconds = 30;
    std::cerr << "aloft: " << noWindow
              << ": flying headless instead (--headless does this without asking)\n";
    return aloft::RunHeadless(o, std::cout, std::cerr);
}
