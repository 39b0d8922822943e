// aloft: the interactive flight simulator, and with --headless its scripted runner.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/loop/HeadlessDriver.h"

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Aloft: a real-time flight simulator for model aircraft"};
    aloft::HeadlessOptions o;
    bool headless = false;
    app.add_flag("--headless", headless, "run without a window: fixed frame rate, scripted input, summary");
    app.add_option("--scene", o.scene, "scene file (default assets/scenes/default.json)");
    app.add_option("--seconds", o.seconds, "simulated seconds to run (headless; default 10)");
    app.add_option("--frames", o.frames, "frames to run (headless; overrides --seconds)");
    app.add_option("--fps", o.fps, "frames per simulated second (headless; default 60)");
    app.add_option("--seed", o.seed, "random seed (default 1)");
    app.add_option("--input", o.input, "input timeline file (headless)");
    app.add_option("--telemetry", o.telemetry, "write one CSV row per frame for the watched object");
    app.add_option("--watch", o.watch, "object to watch, by name or path (default: the \"Aircraft_Player\" object)");
    app.add_option("--dump", o.dump, "write every object and field as JSON at the end");
    app.add_option("--settings", o.settings, "settings file, or \"none\" to keep settings in memory");
    app.add_option("--bindings", o.bindings, "input bindings file (default assets/input/bindings.json)");
    try {
        app.parse(argc, argv);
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

    if (!headless) {
        // The windowed driver is not part of this build yet: fly the scene headless instead.
        std::cerr << "aloft: no windowed driver in this build; running headless\n";
        if (o.seconds < 0 && o.frames < 0) o.seconds = 30;
    }
    return aloft::RunHeadless(o, std::cout, std::cerr);
}
