#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace aloft {

// What `aloft` without --headless is asked to do.
struct WindowedOptions {
    std::string scene;
    uint64_t seed = 1;
    std::string settings;  // settings file; "" the user's, "none" keeps them in memory
    std::string bindings;  // input bindings; default assets/input/bindings.json
    int width = 1280;      // window size in points (screenshots: pixels)
    int height = 720;
    bool fullscreen = false;  // start full screen (F11 toggles)
    long long frames = -1;    // stop after this many frames; -1 runs until closed (screenshot: 1)
    double seconds = -1.0;    // stop after this much wall-clock time; -1 runs until closed
    int fps = 60;             // screenshot runs only: frames per simulated second
    std::string screenshot;   // PNG path: render offscreen, write the last frame, exit
    // Interactive runs: no more frames a second than the display shows (its refresh rate, 60
    // when it does not say), so a machine without working vsync does not draw frames nobody
    // sees. False draws as fast as it can.
    bool frameLimit = true;
    bool stats = false;  // at the end, one line: frames, frames a second, CPU time per frame
    // A recording to watch ("last": the newest kept flight) instead of flying the scene.
    std::string replay;
    // A test hook: a virtual eight-axis joystick driven by the lines appended to this file
    // (VirtualJoystickFeed). Empty: none.
    std::string virtualJoystick;
};

// RunWindowed's answer when no window could be opened (no display, no OpenGL 3.3): nothing
// ran, and the caller may fly the scene headless instead.
constexpr int kNoWindow = -1;

// The interactive program: a resizable, high-DPI-aware window with an OpenGL 3.3 core context
// (vsync on), live input from SDL, sound through the device, the engine loop with real frame
// times. Escape or closing the window quits; F11 toggles full screen.
//
// With a screenshot path it opens no window and takes no input: it renders `frames` frames
// offscreen at width x height with a fixed step of 1/fps (deterministic, no vsync), writes the
// last one to the PNG and returns 0. Without a display it uses SDL's offscreen driver.
//
// Returns 0 on success, 2 for bad arguments or files, 1 for a failure while running (one line
// on `err` each), or kNoWindow (with the reason in *noWindowReason) for an interactive run
// that could not open its window.
int RunWindowed(const WindowedOptions& options, std::ostream& out, std::ostream& err,
                std::string* noWindowReason = nullptr);

}  // namespace aloft
