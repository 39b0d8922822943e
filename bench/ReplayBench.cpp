// BM_GlideTestRecorded/0, /1: assets/scenes/glide-test.json flown 60 s an iteration at 60 frames
// a second with the stick moving every frame (an axis override on a slow sine, the worst case
// for a recording of changes), /0 without recording, /1 recording every frame as a flight does.
// `realtime` as in FlightBench. Target: /1 within 2 % of /0.
//
// BM_RecordingSize/0, /1: the bytes of a 10-minute recording: /0 headless with the stick moving
// every frame, /1 a window flight (frame times jittering around 1/60 s by up to 0.3 ms, a key
// pressed or let go every 2 s, the pointer moved every half second). Counter `KB`.
// Target: < 200 KB each.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightRecording.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {
namespace {

// The stick on frame i: a slow sine, a new value every frame.
float Stick(int i) {
    return 0.5f * std::sin(static_cast<float>(i) * 0.01f);
}

void BM_GlideTestRecorded(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    constexpr int kFps = 60, kSeconds = 60;
    const std::string path = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/glide-test.json";
    double simulated = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>(input, settings, 1);
        engine->LoadScene(path);
        int frame = 0;
        engine->afterInput = [&frame](Engine& e) {
            e.input().SetAxisOverride("Horizontal", Stick(frame));
        };
        std::unique_ptr<FlightRecorder> recorder;
        if (record) recorder = std::make_unique<FlightRecorder>(input, FlightRecording{});
        state.ResumeTiming();
        for (; frame < kSeconds * kFps; ++frame) {
            engine->Frame(1.0f / kFps);
            if (recorder) recorder->EndFrame(1.0f / kFps);
        }
        if (recorder) benchmark::DoNotOptimize(EncodeRecording(recorder->recording()).size());
        simulated += kSeconds;
        state.PauseTiming();
        recorder.reset();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["realtime"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlideTestRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordingSize(benchmark::State& state) {
    const bool window = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        Input input;
        FlightRecorder recorder(input, FlightRecording{});
        uint32_t jitter = 12345;
        for (int i = 0; i < 600 * 60; ++i) {
            input.BeginFrame();
            float seconds = 1.0f / 60.0f;
            if (window) {
                jitter = jitter * 1103515245u + 12345u;
                seconds = RoundedFrameSeconds(1.0 / 60.0 + ((jitter >> 16) % 600) * 1e-6 - 3e-4);
                if (i % 120 == 0) (i / 120) % 2 ? input.KeyUp("Right") : input.KeyDown("Right");
                if (i % 30 == 0) input.PointerMove({static_cast<float>(i % 1280), 360.0f});
            } else {
                input.SetAxisOverride("Horizontal", Stick(i));
            }
            input.EndEvents(seconds);
            recorder.EndFrame(seconds);
        }
        bytes = EncodeRecording(recorder.recording()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["KB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_RecordingSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace aloft
