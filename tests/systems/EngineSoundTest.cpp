// The propeller's sound as a listener hears it: the airfield flown headless through a throttle
// sweep with --audio-out, measured from the recorded file alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"
#include "tests/platform/audio/SignalMeasure.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

// The lowest frequency in minHz..maxHz whose period the signal repeats at: the shortest lag
// whose normalised autocorrelation comes within 10 % of the best (so a harmonic-rich buzz is
// not read an octave low at twice its period).
double Fundamental(const std::vector<float>& s, int rate, double minHz, double maxHz) {
    const size_t minLag = static_cast<size_t>(rate / maxHz);
    const size_t maxLag = static_cast<size_t>(rate / minHz);
    std::vector<double> r(maxLag + 1, 0.0);
    double best = 0.0;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double num = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = 0; i + lag < s.size(); ++i) {
            num += double(s[i]) * s[i + lag];
            e0 += double(s[i]) * s[i];
            e1 += double(s[i + lag]) * s[i + lag];
        }
        r[lag] = e0 > 0.0 && e1 > 0.0 ? num / std::sqrt(e0 * e1) : 0.0;
        best = std::max(best, r[lag]);
    }
    for (size_t lag = minLag + 1; lag < maxLag; ++lag)
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
            return static_cast<double>(rate) / static_cast<double>(lag);
    return 0.0;
}

TEST(EngineSoundTest, LoudnessAndPitchRiseWithThrottle) {
    const fs::path dir = fs::temp_directory_path() / ("aloft-engine-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "sweep.wav";
    // Heard from the follow view, which rides with the trainer: the scene starts in the pilot's
    // view on the field, from where the engine fades as the trainer rolls away.
    const fs::path settings = dir / "follow.json";
    {
        std::ofstream out(settings);
        out << R"({"values": {"Cam_airfield": {"int": 0}}, "version": 1})";
    }
    // The throttle slider held at idle, a third, two thirds and full, 8 s each.
    const std::string cmd =
        std::string("cd '") + ALOFT_SOURCE_DIR + "' && '" + ALOFT_BINARY +
        "' --headless --settings '" + settings.string() + "' --scene assets/scenes/airfield.json" +
        " --seconds 32 --input assets/timelines/throttle-sweep.json --audio-out '" + wav.string() +
        "' > /dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    const WavFile::Data data = WavFile::Read(wav.string());
    fs::remove_all(dir);
    ASSERT_EQ(2, data.channels);
    const std::vector<float> left = test::Channel(data.samples, 2);

    std::vector<double> rms, pitch;
    for (int i = 0; i < 4; ++i) {
        // The last half second of each setting.
        const size_t from = static_cast<size_t>((8.0 * i + 7.5) * data.sampleRate);
        const std::vector<float> w(left.begin() + static_cast<long>(from),
                                   left.begin() + static_cast<long>(from + data.sampleRate / 2));
        rms.push_back(test::Rms(w));
        pitch.push_back(Fundamental(w, data.sampleRate, 50.0, 600.0));
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(rms[i], rms[i - 1] * 1.2) << "setting " << i;
        EXPECT_GT(pitch[i], pitch[i - 1] * 1.15) << "setting " << i;
    }
    EXPECT_GT(rms[0], 0.005) << "idle is heard";
    EXPECT_GT(rms[3], 4.0 * rms[0]);
    // A propeller's buzz: about 90 Hz at idle, 330 Hz at full throttle.
    EXPECT_NEAR(90.0, pitch[0], 20.0);
    EXPECT_NEAR(330.0, pitch[3], 50.0);
}

}  // namespace
}  // namespace aloft
