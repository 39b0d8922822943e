// Runs assets/scenes/ui-sample.json headless with a timeline that clicks its Spawn button
// with the pointer and sets its Throttle slider, and reads the effects from the dump.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/loop/HeadlessDriver.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// Finds a dumped object by its full path, or gives nullptr. The result points into `dump`, which
// must outlive it.
const Json* Object(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// A missing object and a missing component both give kNone, which is static so that the returned
// reference stays valid.
const Json& Fields(const Json& dump, const std::string& path, const std::string& type) {
    static const Json kNone;
    const Json* o = Object(dump, path);
    if (!o) return kNone;
    for (const Json& c : (*o)["components"])
        if (c["type"] == type) return c["fields"];
    return kNone;
}

TEST(UiSampleScene, APointerClickOnTheButtonAndATimelineSetShowInTheDump) {
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("aloft-ui-sample-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the timeline is fully on disk before the run reads
        // it.
        std::ofstream timeline(dir / "click.json");
        timeline << R"({"events": [
            {"time": 0.5, "pointer": [100, 50], "button": true},
            {"time": 0.6, "pointer": [100, 50], "button": false},
            {"time": 1.0, "set": "HUD/Throttle", "component": "Slider", "field": "value", "value": 50}]})";
    }
    HeadlessOptions o;
    o.scene = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/ui-sample.json";
    o.input = (dir / "click.json").string();
    o.dump = (dir / "dump.json").string();
    o.settings = "none";
    // Enough frames to carry the run past the timeline's last event, at 1.0.
    o.frames = 90;
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(o, out, err), 0) << err.str();
    // The dump is parsed into memory first, so its directory can go before the checks.
    Json dump = ParseJsonFile(o.dump);
    fs::remove_all(dir);

    const Json& button = Fields(dump, "HUD/Spawn", "HookRecorder");
    EXPECT_EQ(button["pressCount"], 1);
    EXPECT_EQ(button["releaseCount"], 1);
    // The button's effect on another object: one click, one spawn.
    EXPECT_EQ(Fields(dump, "Factory", "Spawner")["spawnedCount"], 1);
    EXPECT_NE(Object(dump, "Ball_0"), nullptr) << "the click made a ball";

    EXPECT_EQ(Fields(dump, "HUD/Throttle", "Slider")["value"], 50.0);
    // The timeline sets only the slider; the same 50 here shows that the change was passed on.
    EXPECT_EQ(Fields(dump, "Beacon", "Spinner")["degreesPerSecond"], 50.0)
        << "the slider's binding ran";
    const Json& fill = Fields(dump, "HUD/Throttle/Fill", "RectTransform");
    // The fill's upper edge follows the value: 50 puts it halfway up.
    EXPECT_EQ(fill["anchorMax"][1], 0.5);
    // Laid out in pixels: the slider's pivot is its lower-right corner, 40 in from the edges.
    const Json* slider = Object(dump, "HUD/Throttle");
    ASSERT_NE(slider, nullptr);
    // 1240 is the 1280-pixel width less the 40 of margin.
    EXPECT_EQ((*slider)["position"][0], 1240.0);
    EXPECT_EQ((*slider)["position"][1], 40.0);
}

}  // namespace
}  // namespace aloft
