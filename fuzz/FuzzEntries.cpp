/*
 * Drives readers with arbitrary bytes and then uses whatever they accept, since a value can pass
 * parsing and still break the code that runs on it. The usual path is decode, build fresh input,
 * settings or engine objects, and run a bounded number of frames, so nothing but the static
 * bindings carries over between calls. A LoadError counts as a proper refusal, while a broken
 * promise, such as a failed round trip or non-finite telemetry, ends in abort.
 */
#include "fuzz/FuzzEntries.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Json.h"
#include "platform/core/LoadError.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBindings.h"
#include "platform/devices/ScriptedInput.h"
#include "platform/loop/Engine.h"
#include "platform/loop/FlightRecording.h"
#include "platform/loop/HeadlessDriver.h"
#include "platform/loop/Telemetry.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/SceneFile.h"
#include "platform/settings/SettingsStore.h"

#ifndef ALOFT_SOURCE_DIR
// Without a root from the build, the asset paths below are relative to the working directory.
#define ALOFT_SOURCE_DIR "."
#endif

namespace aloft::fuzz {

namespace fs = std::filesystem;

void LoadScene(std::string_view bytes, const std::string& asFile) {
    Input input;
    SettingsStore settings = SettingsStore::InMemory();
    Engine engine(input, settings, 1);
    try {
        Scene& scene = engine.NewScene();
        LoadSceneJson(scene, ParseJsonText(bytes, asFile), asFile);
        engine.Start();
        input.KeyDown("R");  // the fire key held: cannons shoot in these frames too
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    } catch (const LoadError&) {
    }
}

void PlayTimeline(std::string_view bytes) {
    // Parsed once, on the first call, and outside the try, so a failure to read the shipped
    // bindings is not mistaken for rejected input.
    static const InputBindings bindings =
        InputBindings::FromFile(ALOFT_SOURCE_DIR "/assets/input/bindings.json");
    try {
        ScriptedInput script = ScriptedInput::FromText(bytes, "fuzz-timeline.json", bindings);
        Input input;
        input.SetBindings(bindings);
        // The times only grow, with gaps from half a second to almost a million, so one poll may
        // have to deal with many due events at once.
        for (double t : {0.0, 0.5, 1.0, 10.0, 1e6}) {
            input.BeginFrame();
            script.Poll(input, t);
            (void)script.TakeDueSceneEvents(t);
            input.EndEvents(1.0f / 60.0f);
        }
    } catch (const LoadError&) {
    }
}

void ReadRecording(std::string_view bytes) {
    try {
        const FlightRecording r = DecodeRecording(bytes, "fuzz.aloftrec");
        // Compared with the second encoding, not with the input, because accepted bytes need not
        // be in the exact form the encoder writes.
        const std::string again = EncodeRecording(r);
        const FlightRecording back = DecodeRecording(again, "fuzz-again.aloftrec");
        if (back.FrameCount() != r.FrameCount() || back.events.size() != r.events.size() ||
            EncodeRecording(back) != again)
            std::abort();  // what was written does not read back as it was
        Input input;
        FlightPlayer player(r);
        float seconds = 0.0f;
        // The cap bounds the time one input can take, however many frames it holds.
        for (int frame = 0; frame < 20000 && player.BeginFrame(seconds); ++frame) {
            input.BeginFrame();
            player.Poll(input, 0.0);
            (void)player.TakeSceneEvents();
            input.EndEvents(seconds);
        }
    } catch (const LoadError&) {
    }
}

void ApplyEvents(std::string_view bytes) {
    static const InputBindings bindings =
        InputBindings::FromFile(ALOFT_SOURCE_DIR "/assets/input/bindings.json");
    constexpr float kFrame = 1.0f / 60.0f;
    try {
        ScriptedInput script = ScriptedInput::FromText(bytes, "fuzz-events.json", bindings);
        // Comes before the engine is built, so a timeline refused here does not cost a scene load.
        CheckSceneEvents(script);
        Input input;
        input.SetBindings(bindings);
        SettingsStore settings = SettingsStore::InMemory();
        Engine engine(input, settings, 1);
        engine.LoadScene(ALOFT_SOURCE_DIR "/assets/scenes/default.json");
        // A value the checks let through must still never make the flight's numbers NaN or
        // infinite: that is a finding too.
        auto frame = [&] {
            engine.Frame(kFrame);
            if (SceneNode* player = FindPlayerAircraft(engine.scene())) {
                bool finite = true;
                (void)Telemetry::CsvRow(Telemetry::Measure(engine.scene(), *player, nullptr),
                                        &finite);
                if (!finite) {
                    std::fprintf(stderr, "ApplyEvents: the flight's telemetry is not finite\n");
                    // An abort cannot be swallowed by the catch below, so the fuzzer sees it as a
                    // crash.
                    std::abort();
                }
            }
        };
        frame();
        int applied = 0;
        for (const ScriptedInput::SceneEvent& e : script.sceneEvents()) {
            // The 65th event stops the loop before it is applied, so a run has at most 1 + 64 + 5
            // = 70 frames.
            if (++applied > 64) break;
            ApplySceneEvent(engine.scene(), e);
            frame();
        }
        for (int i = 0; i < 5; ++i) frame();
    } catch (const LoadError&) {
    }
}

void OpenSettings(std::string_view bytes) {
    // One folder per process: parallel fuzzing jobs must not share a file.
    const fs::path dir =
        fs::temp_directory_path() / ("aloft-fuzz-settings-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "settings.json").string();
    {
        // The inner scope closes the stream, which flushes the bytes before the store opens the
        // same path.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        // The store is destroyed at the end of this scope, while its folder still exists.
        SettingsStore store(path);
        (void)store.GetFloat("tiltSens");
        (void)store.GetInt("Cam");
        (void)store.GetString("name");
        store.SetFloat("fuzz", 1.5f);
        store.DeleteKey("fuzz");
    }
    fs::remove_all(dir);
}

}  // namespace aloft::fuzz
