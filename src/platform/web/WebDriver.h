#pragma once

#include <cstdint>
#include <string>

namespace aloft {

// What the browser page asks the web build to fly (the page passes these as arguments).
struct WebOptions {
    std::string scene = "/assets/scenes/default.json";
    uint64_t seed = 1;
    // Kept between visits: the page mounts the browser's storage here before the run starts.
    std::string settings = "/persist/settings.json";
    // Tests: every frame advances 1/60 s and the 3D view is drawn at full scale, whatever the
    // browser's timing, so that pictures can be compared.
    bool fixedStep = false;
    long long frames = -1;  // tests: hold still after this many frames (-1 never)
};

// Starts the page's flight: a WebGL 2 context on the page's canvas, live input from its events,
// and the frame loop on the browser's animation frames. Returns at once (the browser then runs
// the frames); returns 2 with one line on standard error when the scene cannot be loaded, 1 when
// there is no WebGL 2.
int StartWeb(const WebOptions& options);

}  // namespace aloft
