// The bar shown over a replay: its text follows the session (time, length, speed, paused) as it
// plays and seeks, a tap on it names a share of the flight, and it is gone once taken over.

#include "platform/loop/ReplayBar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/devices/ScriptedInput.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/loop/ReplaySession.h"
#include "platform/ui/Canvas.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

TEST(ReplayBarTest, LabelReadsTimeLengthSpeedAndState) {
    struct Case {
        double seconds, length;
        float speed;
        bool paused, atEnd;
        const char* view;
        const char* want;
    } cases[] = {
        {42.0, 130.0, 1.0f, false, false, "", "0:42 / 2:10   1\u00d7"},
        // Whole seconds down: 0.99 s is not yet a second, 59.9 s not yet a minute.
        {0.99, 59.9, 0.25f, true, false, "", "0:00 / 0:59   0.25\u00d7   Paused"},
        {3725.0, 3725.0, 4.0f, false, true, "chase", "1:02:05 / 1:02:05   4\u00d7   chase   End"},
        // Paused at the end says paused: that is what Space changes.
        {10.0, 10.0, 0.5f, true, true, "", "0:10 / 0:10   0.5\u00d7   Paused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayBar::Label(c.seconds, c.length, c.speed, c.paused, c.atEnd, c.view),
                  c.want);
}

TEST(ReplayBarTest, FollowsTheReplayAndGoesOnTakeOver) {
    const fs::path dir = fs::temp_directory_path() / ("aloft-bar-" + std::to_string(getpid()));
    fs::create_directories(dir);
    HeadlessOptions o;
    o.scene = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json";
    o.settings = "none";
    o.seconds = 20;
    o.record = (dir / "r.aloftrec").string();
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(o, out, err), 0) << err.str();
    FlightRecording recording = ReadRecordingFile(o.record);
    fs::remove_all(dir);
    ASSERT_EQ(recording.FrameCount(), 1200);

    ReplaySession s(recording, "r.aloftrec");
    ReplayBar bar;
    EXPECT_FALSE(bar.visible());
    EXPECT_TRUE(Canvas::DrawOrder(bar.scene()).empty()) << "nothing drawn before a replay shows";
    bar.Show(s, 1.0f, false, "");
    EXPECT_TRUE(bar.visible());
    EXPECT_EQ(bar.text(), "0:00 / 0:20   1\u00d7");
    EXPECT_FALSE(Canvas::DrawOrder(bar.scene()).empty());

    for (int i = 0; i < 630; ++i) ASSERT_TRUE(s.Step());  // 10.5 s of 1/60 s frames
    bar.Show(s, 2.0f, false, "");
    EXPECT_EQ(bar.text(), "0:10 / 0:20   2\u00d7");
    EXPECT_NEAR(bar.progress(), 0.525f, 1e-4f);

    s.SeekSeconds(3.0);
    bar.Show(s, 2.0f, true, "pilot");
    EXPECT_EQ(bar.text(), "0:03 / 0:20   2\u00d7   pilot   Paused");
    EXPECT_NEAR(bar.progress(), 0.15f, 1e-4f);

    // The replay's screen is 1280 x 720; the track runs from 12 to 1268 pixels along the
    // bottom, and the strip's height takes a tap.
    Canvas::SetScreenSize(1280.0f, 720.0f);
    struct Tap {
        Vec2 at;
        float share;  // negative: off the bar
    } taps[] = {{{640.0f, 10.0f}, 0.5f},  {{12.0f, 20.0f}, 0.0f},    {{1268.0f, 5.0f}, 1.0f},
                {{325.0f, 10.0f}, 0.25f}, {{640.0f, 400.0f}, -1.0f}, {{640.0f, 60.0f}, -1.0f},
                {{2.0f, 10.0f}, 0.0f}};  // just past the end still lands on it
    for (const Tap& t : taps) {
        SCOPED_TRACE(testing::Message() << t.at.x << ", " << t.at.y);
        const float share = bar.ShareAt(t.at);
        if (t.share < 0.0f)
            EXPECT_LT(share, 0.0f);
        else
            EXPECT_NEAR(share, t.share, 1e-3f);
    }

    // Gestures, frame by frame: what each frame asks the replay to seek to.
    struct Gesture {
        const char* name;
        std::vector<std::function<void(Input&)>> frames;
        std::vector<float> asked;  // per frame; negative: nothing
    };
    const Gesture gestures[] = {
        {"a click on the bar",
         {[](Input& in) {
              in.PointerMove({640, 10}), in.PointerButton(true);
          },
          [](Input& in) { in.PointerButton(false); }},
         {0.5f, -1.0f}},  // letting go where it pressed seeks no second time
        {"a drag from the picture onto the bar seeks nothing",
         {[](Input& in) {
              in.PointerMove({640, 400}), in.PointerButton(true);
          },
          [](Input& in) {
              in.PointerMove({954, 10}), in.PointerButton(false);
          }},
         {-1.0f, -1.0f}},
        {"a finger dragged along the bar lands where it lets go",
         {[](Input& in) {
              in.TouchDown(3, {325, 10});
          },
          [](Input& in) {
              in.TouchMove(3, {500, 12});
          },
          [](Input& in) {
              in.TouchUp(3, {640, 200});
          }},  // let go above it: where it left
         {0.25f, -1.0f, -1.0f}},
        {"a click and a tap, each within one frame",
         {[](Input& in) {
              in.PointerMove({325, 10}), in.PointerButton(true), in.PointerButton(false);
          },
          [](Input& in) {
              in.TouchDown(5, {954, 10}), in.TouchUp(5, {954, 10});
          }},
         {0.25f, 0.75f}},
        {"a finger let go back on the bar",
         {[](Input& in) {
              in.TouchDown(4, {325, 10});
          },
          [](Input& in) {
              in.TouchUp(4, {954, 10});
          }},
         {0.25f, 0.75f}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Input viewer;
        for (size_t i = 0; i < g.frames.size(); ++i) {
            viewer.BeginFrame();
            g.frames[i](viewer);
            viewer.EndEvents(1.0f / 60.0f);
            const float asked = bar.SeekAsked(viewer);
            if (g.asked[i] < 0.0f)
                EXPECT_LT(asked, 0.0f) << "frame " << i;
            else
                EXPECT_NEAR(asked, g.asked[i], 1e-3f) << "frame " << i;
        }
    }

    s.SeekFrame(1200);
    bar.Show(s, 1.0f, false, "");
    EXPECT_EQ(bar.text(), "0:20 / 0:20   1\u00d7   End");
    EXPECT_NEAR(bar.progress(), 1.0f, 1e-4f);

    s.SeekSeconds(5.0);
    ScriptedInput pilot =
        ScriptedInput::FromText(R"({ "events": [] })", "pilot.json", InputBindings{});
    s.TakeOver(pilot);
    s.FlyFrame(1.0f / 60.0f, {1280, 720});
    bar.Show(s, 1.0f, false, "");
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(bar.text(), "");
    EXPECT_LT(bar.ShareAt({640.0f, 10.0f}), 0.0f) << "a tap no longer seeks";
    EXPECT_TRUE(Canvas::DrawOrder(bar.scene()).empty()) << "the bar is still drawn";
}

}  // namespace
}  // namespace aloft
