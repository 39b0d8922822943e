// aloft: the interactive flight simulator, and with --headless its scripted runner.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/loop/HeadlessDriver.h"
#include "platform/scene/AircraftTags.h"
#include "platform/sdl/WindowedDriver.h"

namespace {

// The default scene, found from the working directory or from the source tree.
std::string DefaultScene() {
    // The order matters: a scene under the working directory wins over the one in the source tree.
    const char* candidates[] = {"assets/scenes/default.json",
#ifdef ALOFT_SOURCE_DIR
                                ALOFT_SOURCE_DIR "/assets/scenes/default.json"
#endif
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    // With no candidate on disk the relative path is still returned, so the driver is handed a
    // path and not an empty string.
    return "assets/scenes/default.json";
}

// A flag given on the command line for the other driver: the first one's name, or "".
std::string FirstGiven(std::initializer_list<const CLI::Option*> options) {
    // count() tells how often the flag was given, so a flag set to its default value is found too.
    // With several given, the caller's list order decides which one is named, not the order on the
    // command line.
    for (const CLI::Option* o : options)
        if (o->count() > 0) return o->get_name();
    return "";
}

// Numbers on the command line are read whole and strictly: "1e3x", "-1" for a count, a seed past
// 64 bits, NaN and infinity are refused with the flag named, never wrapped or defaulted.
[[noreturn]] void BadFlag(const std::string& flag, const std::string& text,
                          const std::string& want) {
    // Long text is cut to its first 40 characters and three dots, which keeps the error short.
    std::string shown = text.size() <= 40 ? text : text.substr(0, 40) + "...";
    throw CLI::ValidationError(flag, "expected " + want + ", got '" + shown + "'");
}

// Returns the number only if it lies in lo..hi, both included; otherwise it leaves through
// BadFlag, which throws and so must be called inside main's try block.
unsigned long long ParseWhole(const std::string& flag, const std::string& text,
                              unsigned long long lo, unsigned long long hi) {
    const std::string want = "a whole number " + std::to_string(lo) + ".." + std::to_string(hi);
    // The digits are checked first because strtoull itself skips leading spaces and accepts signs:
    // "-1" would wrap to the largest value. After this test only the size can still be wrong.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        BadFlag(flag, text, want);
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) BadFlag(flag, text, want);
    return v;
}

double ParseSeconds(const std::string& flag, const std::string& text) {
    const std::string want = "a number of seconds above 0";
    char* end = nullptr;
    errno = 0;
    // Empty text skips strtod and leaves end null; the next line tests for empty text before it
    // reads through end.
    const double v = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || std::isnan(v)) BadFlag(flag, text, want);
    // "1e999" comes out as infinity and is refused here. substr(2) drops the "a " from the
    // wording, giving "a finite number of seconds above 0".
    if (std::isinf(v) || errno == ERANGE) BadFlag(flag, text, "a finite " + want.substr(2));
    if (!(v > 0.0)) BadFlag(flag, text, want);
    return v;
}

}  // namespace

// Parses the flags, refuses those that do not fit the chosen driver or a replay, converts the
// numbers, then runs one driver. Bad arguments give exit code 2; otherwise the driver's own code
// is returned, unless no window can be had, in which case the headless driver runs instead.
int main(int argc, char** argv) {
    CLI::App app{"Aloft: a real-time flight simulator for model aircraft"};
    aloft::HeadlessOptions o;
    aloft::WindowedOptions w;
    bool headless = false;
    // The numeric flags are taken as text so that the strict parsers above convert them and not
    // the library. Text still empty after parsing leaves the option's initial value alone.
    std::string secondsText, framesText, fpsText, seedText, widthText, heightText;
    app.add_flag("--headless", headless,
                 "run without a window: fixed frame rate, scripted input, summary");
    // The option pointers are kept for the checks after parsing, which need to know whether a flag
    // was given and what it is called.
    auto* scene =
        app.add_option("--scene", o.scene, "scene file (default assets/scenes/default.json)");
    app.add_option("--seconds", secondsText,
                   "seconds to run (headless: simulated, default 10; window: wall clock)");
    app.add_option("--frames", framesText,
                   "frames to run (overrides --seconds headless; screenshots: default 1)");
    auto* fps = app.add_option(
        "--fps", fpsText, "frames per simulated second (headless and screenshots; default 60)");
    auto* seed = app.add_option("--seed", seedText, "random seed, 0..2^64-1 (default 1)");
    auto* input = app.add_option("--input", o.input, "input timeline file (headless)");
    auto* telemetry =
        app.add_option("--telemetry", o.telemetry,
                       "write one CSV row per frame for the watched object (headless)");
    auto* watch =
        app.add_option("--watch", o.watch,
                       std::string("object to watch, by name or path (headless; default: the \"") +
                           aloft::AircraftTags::player + "\" object)");
    auto* dump = app.add_option("--dump", o.dump,
                                "write every object and field as JSON at the end (headless)");
    auto* audioOut = app.add_option("--audio-out", o.audioOut,
                                    "write the run's sound to a 16-bit stereo WAV file (headless)");
    auto* record = app.add_option("--record", o.record, "write the flight's recording (headless)");
    auto* replay = app.add_option(
        "--replay", o.replay,
        "fly a recording again: its scene, seed, settings and input (\"last\" in the window: "
        "the newest kept flight)");
    auto* igc =
        app.add_option("--igc", o.igc, "write an IGC flight log of the watched object (headless)");
    auto* gpx =
        app.add_option("--gpx", o.gpx, "write the watched object's track as GPX (headless)");
    auto* settingsOption = app.add_option("--settings", o.settings,
                                          "settings file, or \"none\" to keep settings in memory");
    app.add_option("--bindings", o.bindings,
                   "input bindings file (default assets/input/bindings.json)");
    auto* width = app.add_option("--width", widthText, "window or screenshot width (default 1280)");
    auto* height =
        app.add_option("--height", heightText, "window or screenshot height (default 720)");
    auto* fullscreen =
        app.add_flag("--fullscreen", w.fullscreen, "start full screen (F11 toggles)");
    bool noFrameLimit = false;
    auto* frameLimit = app.add_flag(
        "--no-frame-limit", noFrameLimit,
        "draw as many frames as the machine can (default: no more than the display's rate)");
    auto* stats = app.add_flag("--stats", w.stats,
                               "at the end, print frames a second and CPU time per frame");
    auto* screenshot =
        app.add_option("--screenshot", w.screenshot,
                       "render offscreen, write the last frame to this PNG and exit");
    // A test hook for scripts/try-joystick.sh: a virtual joystick driven from a file.
    auto* virtualJoystick = app.add_option("--virtual-joystick", w.virtualJoystick)->group("");
    // The program's own checks throw the library's error type inside this block, so they end in
    // the same one-line message as a parsing error.
    try {
        app.parse(argc, argv);
        // Each list holds the flags that only the other driver takes: "--headless --width 800" is
        // refused naming --width. --fps is in neither list, since screenshots use it too.
        std::string misplaced =
            headless ? FirstGiven({width, height, fullscreen, frameLimit, stats, screenshot,
                                   virtualJoystick})
                     : FirstGiven({input, telemetry, watch, dump, audioOut, record, igc, gpx});
        if (!misplaced.empty())
            throw CLI::ValidationError(misplaced, headless
                                                      ? "is for the window driver: drop --headless"
                                                      : "is for headless runs: add --headless");
        if (replay->count() > 0)
            if (std::string clash = FirstGiven({scene, seed, fps, input, settingsOption, record});
                !clash.empty())
                throw CLI::ValidationError(clash, "is the recording's own with --replay: drop it");
        // An empty path would otherwise mean "not given" and the run would write nothing.
        for (const CLI::Option* out : {telemetry, dump, audioOut, record, igc, gpx, replay})
            if (out->count() > 0 && out->as<std::string>().empty())
                BadFlag(out->get_name(), "", "a file path");
        // Counts start at 0 so that each driver can say why 0 does not suit it.
        if (!secondsText.empty()) o.seconds = ParseSeconds("--seconds", secondsText);
        if (!framesText.empty())
            o.frames =
                static_cast<long long>(ParseWhole("--frames", framesText, 0, aloft::kMaxRunFrames));
        if (!fpsText.empty()) o.fps = static_cast<int>(ParseWhole("--fps", fpsText, 1, 10000));
        // The upper bound is the largest 64-bit value, so only the overflow test can refuse a
        // string of digits here: 18446744073709551616 is one too many.
        if (!seedText.empty()) o.seed = ParseWhole("--seed", seedText, 0, UINT64_MAX);
        if (!widthText.empty())
            w.width = static_cast<int>(ParseWhole("--width", widthText, 0, 1u << 30));
        if (!heightText.empty())
            w.height = static_cast<int>(ParseWhole("--height", heightText, 0, 1u << 30));
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests derive from ParseError, so their handlers must stand before
        // the general one, or asking for help would be reported as an error with code 2.
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, exit code 2, like every other bad input.
        std::cerr << "aloft: " << e.what() << " (see --help)\n";
        return 2;
    }
    // Filled in after parsing, so the disk is searched only when no scene was named, and before
    // the branch, so both drivers get it.
    if (o.scene.empty()) o.scene = DefaultScene();
    if (headless) return aloft::RunHeadless(o, std::cout, std::cerr);

    // The flags shared by both drivers were parsed into the headless options only. They are copied
    // across here, and the originals stay ready for the fallback below; a new shared flag needs a
    // line here to reach the window.
    w.scene = o.scene;
    w.seed = o.seed;
    w.settings = o.settings;
    w.bindings = o.bindings;
    w.frames = o.frames;
    w.seconds = o.seconds;
    w.fps = o.fps;
    w.frameLimit = !noFrameLimit;
    w.replay = o.replay;
    std::string noWindow;
    int code = aloft::RunWindowed(w, std::cout, std::cerr, &noWindow);
    // Only the no-window code goes on to the fallback. Every other result, a failure included,
    // ends the program.
    if (code != aloft::kNoWindow) return code;

    // So that `aloft` always does something useful: fly the scene headless instead.
    if (o.seconds < 0 && o.frames < 0) o.seconds = 30;
    // The notice goes to the error stream, apart from what the run writes to standard output.
    std::cerr << "aloft: " << noWindow
              << ": flying headless instead (--headless does this without asking)\n";
    return aloft::RunHeadless(o, std::cout, std::cerr);
}
