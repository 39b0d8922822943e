// The variometer heard: a scripted climb and sink flown headless with --audio-out, the beep
// rate and the pitch measured from the recording.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "atmosphere/Wind.h"
#include "flight/FluidEffector3.h"
#include "instruments/Vario.h"
#include "platform/audio/AudioRecorder.h"
#include "platform/audio/WavFile.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestPilot.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// What one stretch of the recording sounds like.
struct Stretch {
    float onShare = 0.0f;     // of the 5 ms windows that sound
    float beepPeriod = 0.0f;  // s between beep starts (0: fewer than two beeps)
    float frequency = 0.0f;   // Hz while sounding
};

Stretch Measure(const WavFile::Data& wav, double from, double to) {
    const int window = wav.sampleRate / 200;
    const auto sample = [&](long i) { return wav.samples[static_cast<size_t>(i * wav.channels)]; };
    Stretch s;
    int windows = 0, on = 0, crossings = 0;
    bool wasOn = true;  // a stretch that starts sounding has not started a beep
    std::vector<double> starts;
    for (long w = static_cast<long>(from * wav.sampleRate); w + window <= to * wav.sampleRate;
         w += window) {
        double energy = 0.0;
        int flips = 0;
        for (long i = w; i < w + window; ++i) {
            energy += sample(i) * sample(i);
            if (i > w && (sample(i) >= 0.0f) != (sample(i - 1) >= 0.0f)) ++flips;
        }
        const bool sounding = std::sqrt(energy / window) > 0.02;
        ++windows;
        if (sounding) {
            ++on;
            crossings += flips;
            if (!wasOn) starts.push_back(static_cast<double>(w) / wav.sampleRate);
        }
        wasOn = sounding;
    }
    s.onShare = static_cast<float>(on) / static_cast<float>(windows);
    if (starts.size() >= 2)
        s.beepPeriod = static_cast<float>((starts.back() - starts.front()) /
                                          static_cast<double>(starts.size() - 1));
    if (on > 0) s.frequency = 0.5f * crossings / (on * static_cast<float>(window) / wav.sampleRate);
    return s;
}

TEST(VarioRecording, BeepsQuickenWithTheClimbAndASinkHoldsALowerTone) {
    const fs::path dir = fs::temp_directory_path() / ("aloft-vario-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string wavPath = (dir / "vario.wav").string();
    const std::string cmd = std::string("cd '") + ALOFT_SOURCE_DIR + "' && '" + ALOFT_BINARY +
                            "' --headless --settings none --seconds 18"
                            " --scene tests/fixtures/instruments/vario_climb.json"
                            " --input tests/fixtures/instruments/vario_climb_timeline.json"
                            " --audio-out '" +
                            wavPath + "' >/dev/null 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const WavFile::Data wav = WavFile::Read(wavPath);
    fs::remove_all(dir);

    // Each stretch from half a second after its change to a tenth before the next.
    const Stretch level = Measure(wav, 0.5, 1.9);
    EXPECT_LT(level.onShare, 0.01f) << "0 m/s is in the dead zone";

    struct Climb {
        double from, to;
        float vy;
    } climbs[] = {{2.5, 5.9, 1.0f}, {6.5, 9.9, 3.0f}, {10.5, 13.9, 6.0f}};
    float lastPeriod = 1e9f, lastFrequency = 0.0f;
    for (const Climb& c : climbs) {
        SCOPED_TRACE(c.vy);
        const Stretch s = Measure(wav, c.from, c.to);
        // (v + 0.9) / 2 beeps a second, on for half of each period.
        EXPECT_NEAR(s.beepPeriod, 2.0f / (c.vy + 0.9f), 0.03f);
        EXPECT_NEAR(s.onShare, 0.5f, 0.08f);
        EXPECT_LT(s.beepPeriod, lastPeriod);
        EXPECT_NEAR(s.frequency, 700.0f * (1.0f + 0.08f * c.vy), 15.0f);
        EXPECT_GT(s.frequency, lastFrequency);
        lastPeriod = s.beepPeriod;
        lastFrequency = s.frequency;
    }

    const Stretch sink = Measure(wav, 14.5, 18.0);
    EXPECT_GT(sink.onShare, 0.99f) << "a steady tone";
    EXPECT_EQ(sink.beepPeriod, 0.0f) << "no beeps";
    EXPECT_NEAR(sink.frequency, 700.0f * (1.0f - 0.08f * 3.0f), 15.0f);
}

// The sailplane of assets/scenes/thermals.json circled in the thermal next to its release by the
// test pilot for two minutes, recorded: in each 10 s spent climbing the beeps heard match the
// vertical speeds the variometer read (the climb there is steady, about 1.4 m/s, so the rise of
// the rate with the climb is the scripted test's).
TEST(VarioRecording, InAThermalTheBeepsFollowTheClimb) {
    const fs::path dir =
        fs::temp_directory_path() / ("aloft-vario-thermal-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string wavPath = (dir / "thermal.wav").string();

    constexpr int kFps = 60;
    constexpr float kDt = 1.0f / kFps;
    constexpr int kWindowFrames = 10 * kFps;
    std::vector<float> expectedRate;  // per window: mean of (v + 0.9) / 2 over climbing frames
    std::vector<float> climbShare;    // per window: share of frames climbing
    {
        test::SceneFixture f;
        f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/thermals.json");
        Scene& s = f.scene();
        Wind* wind = s.FindPath("Atmosphere")->GetComponent<Wind>();
        wind->SetThermals(true);
        SceneNode* fuselage = s.FindPath("Sailplane/Fuselage");
        const Vario* vario = s.FindPath("Sailplane/Fuselage/Vario")->GetComponent<Vario>();
        ASSERT_NE(vario, nullptr);
        Vec3 core;
        float nearest = 1e9f;
        for (const Wind::Thermal& t : wind->thermal()) {
            const float d = std::hypot(t.startPoint.x - fuselage->position().x,
                                       t.startPoint.z - fuselage->position().z);
            if (t.active && d < nearest) nearest = d, core = t.startPoint;
        }
        test::TestPilot pilot(*fuselage, *fuselage->GetComponent<RigidBody>(), f.input);
        pilot.airspeed = 9.0f;
        const test::TestPilot::Circle task{core, 30.0f, true};
        const FluidEffector3* part = fuselage->GetComponent<FluidEffector3>();

        AudioRecorder::Start(wavPath);
        double rateSum = 0.0;
        int climbing = 0;
        for (int frame = 1; frame <= 120 * kFps; ++frame) {
            pilot.FlyCircle(task, part->wind, kDt);
            f.Frames(1, kDt);
            ASSERT_EQ(f.engine.reloadCount(), 0) << "crashed";
            if (vario->vSpd_In() > 0.0f) {
                rateSum += (vario->vSpd_In() + 0.9f) / 2.0f;
                ++climbing;
            }
            if (frame % kWindowFrames == 0) {
                expectedRate.push_back(climbing ? static_cast<float>(rateSum / climbing) : 0.0f);
                climbShare.push_back(static_cast<float>(climbing) / kWindowFrames);
                rateSum = 0.0;
                climbing = 0;
            }
        }
        AudioRecorder::Finish();
    }
    const WavFile::Data wav = WavFile::Read(wavPath);
    fs::remove_all(dir);

    int judged = 0;
    for (size_t w = 0; w < expectedRate.size(); ++w) {
        if (climbShare[w] < 0.95f) continue;  // only windows spent climbing
        SCOPED_TRACE(w);
        const Stretch heard = Measure(wav, 10.0 * w + 0.5, 10.0 * (w + 1));
        ASSERT_GT(heard.beepPeriod, 0.0f);
        // Frames round each half-period up, so the beeps run up to a frame slower.
        EXPECT_NEAR(1.0f / heard.beepPeriod, expectedRate[w], 0.06f * expectedRate[w]);
        ++judged;
    }
    EXPECT_GE(judged, 6) << "the sailplane spends most of the flight climbing";
}

}  // namespace
}  // namespace aloft
