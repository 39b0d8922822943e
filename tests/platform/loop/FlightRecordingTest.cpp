// A recording keeps every kind of input event as it was told, through the file's bytes, and a
// player gives them back in the same frames and order: including those no timeline makes (a
// plain joystick plugged in, moved and pulled out) and a stick moving every frame.

#include "platform/loop/FlightRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace aloft {
namespace {

using Frames = std::vector<std::vector<InputEvent>>;

// The raw calls of frame f, given to any Input.
void Script(Input& in, int f) {
    switch (f) {
        case 0:
            in.KeyDown("Space");
            in.JoystickAdded(3, "03000000deadbeef", "A transmitter", 8);
            in.PointerMove({640, 360});
            in.SetAcceleration({0.1f, -0.99f, 0.0f});
            break;
        case 1:
            in.KeyUp("Space");
            in.ControllerButtonDown("a");
            in.TouchDown(0, {100.5f, 200});
            in.PointerButton(true);
            break;
        case 2:
            in.TouchMove(0, {120, 260.25f});
            in.TouchDown(1, {900, 80});
            in.PointerButton(false);
            in.SetControllerAxis("leftx", 12345.0f / 32767.0f);
            break;
        case 3:
            in.TouchUp(0, {120, 260});
            in.TouchCancel(1);
            in.ControllerButtonUp("a");
            in.ClearAxisOverride("Horizontal");
            break;
        case 50:
            in.JoystickRemoved(3);
            break;
        default:
            break;
    }
    // Every frame: a stick, a knob and an override that move, as a transmitter's would.
    if (f >= 4 && f < 50) {
        in.JoystickAxis(3, 1, std::sin(f * 0.1f));
        in.SetControllerAxis("righttrigger", 0.5f + 0.4f * std::sin(f * 0.05f));
        in.SetAxisOverride("Horizontal", 0.3f * std::cos(f * 0.07f));
    }
}

Frames Collect(const std::function<void(Input&, int)>& drive, int frames) {
    Input in;
    Frames told(1);
    in.SetEventSink([&](const InputEvent& e) { told.back().push_back(e); });
    for (int f = 0; f < frames; ++f) {
        in.BeginFrame();
        drive(in, f);
        in.EndEvents(1.0f / 60.0f);
        told.emplace_back();
    }
    return told;
}

TEST(FlightRecordingTest, EveryEventKindComesBackInItsFrame) {
    constexpr int kFrames = 60;
    const Frames flown = Collect(Script, kFrames);

    Input input;
    FlightRecorder recorder(input, FlightRecording{});
    for (int f = 0; f < kFrames; ++f) {
        input.BeginFrame();
        Script(input, f);
        input.EndEvents(1.0f / 60.0f);
        recorder.EndFrame(f % 7 == 0 ? RoundedFrameSeconds(0.0171) : 1.0f / 60.0f);
    }
    const std::string bytes = EncodeRecording(recorder.recording());
    const FlightRecording back = DecodeRecording(bytes, "r.aloftrec");
    ASSERT_EQ(back.FrameCount(), kFrames);
    EXPECT_EQ(EncodeRecording(back), bytes) << "what was read writes back the same";

    FlightPlayer player(back);
    std::vector<float> lengths;
    const Frames replayed = Collect(
        [&](Input& in, int) {
            float s = 0.0f;
            ASSERT_TRUE(player.BeginFrame(s));
            lengths.push_back(s);
            player.Poll(in, 0.0);
        },
        kFrames);
    ASSERT_EQ(replayed.size(), flown.size());
    for (size_t f = 0; f < flown.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_TRUE(replayed[f] == flown[f])
            << replayed[f].size() << " events against " << flown[f].size();
    }
    EXPECT_EQ(lengths[7], RoundedFrameSeconds(0.0171));
    EXPECT_EQ(lengths[8], 1.0f / 60.0f);
    float s = 0.0f;
    EXPECT_FALSE(player.BeginFrame(s)) << "no frame past the end";
}

}  // namespace
}  // namespace aloft
