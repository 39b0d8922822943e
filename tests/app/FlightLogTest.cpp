// The IGC flight log of a headless run, read back by gpsbabel (a reader the glider pilots' tools
// share) and converted to GPX: one fix a second, their times, and positions as flown to within
// the format's rounding (a thousandth of a minute of arc, a metre of height).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "tests/support/ReadFile.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

struct Point {
    double lat = 0, lon = 0, ele = 0;
    int seconds = 0;  // time of day
};

// The first track's points (gpsbabel gives the pressure-altitude track and the satellite one, the
// same fixes with either altitude; both are the same height here).
std::vector<Point> GpxPoints(const std::string& file) {
    const size_t end = file.find("</trk>");
    const std::string gpx = file.substr(0, end);
    std::vector<Point> out;
    const std::regex trkpt(
        R"re(<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)">\s*<ele>([-0-9.]+)</ele>\s*<time>\d{4}-\d\d-\d\dT(\d\d):(\d\d):(\d\d)(?:\.\d+)?Z</time>)re");
    for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), trkpt);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                       std::stoi(m[4]) * 3600 + std::stoi(m[5]) * 60 + std::stoi(m[6])});
    }
    return out;
}

// x, y, z of each telemetry row.
std::vector<std::array<double, 3>> Track(const std::string& csv) {
    std::vector<std::array<double, 3>> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string t, x, y, z;
        std::getline(cells, t, ',');
        std::getline(cells, x, ',');
        std::getline(cells, y, ',');
        std::getline(cells, z, ',');
        rows.push_back({std::stod(x), std::stod(y), std::stod(z)});
    }
    return rows;
}

class FlightLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("aloft-igc-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Out(const std::string& f) const { return (dir_ / f).string(); }
    int Run(const std::string& cmd) const {
        const int status = std::system((cmd + " >'" + Out("log.txt") + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Flies the scene, writes the logs and has gpsbabel convert the IGC file to GPX.
    void Fly(const std::string& args) const {
        ASSERT_EQ(Run("cd '" + std::string(ALOFT_SOURCE_DIR) + "' && '" + ALOFT_BINARY +
                      "' --headless --settings none " + args + " --igc '" + Out("f.igc") +
                      "' --gpx '" + Out("f.gpx") + "' --telemetry '" + Out("f.csv") + "'"),
                  0)
            << ReadFile(Out("log.txt"));
        ASSERT_EQ(
            Run("gpsbabel -i igc -f '" + Out("f.igc") + "' -o gpx -F '" + Out("back.gpx") + "'"), 0)
            << "gpsbabel (scripts/install-deps.sh installs it): " << ReadFile(Out("log.txt"));
    }
    fs::path dir_;
};

TEST_F(FlightLogTest, GpsbabelReadsAFixASecondWhereTheAircraftFlew) {
    // glide-test's origin: 52 N, 9 E, y = 0 at 100 m. There a degree of latitude is 111 267.4 m
    // and one of longitude 68 678.0 m (WGS 84).
    Fly("--scene assets/scenes/glide-test.json --input assets/timelines/turn-360.json --seconds "
        "40");
    const std::vector<Point> back = GpxPoints(ReadFile(Out("back.gpx")));
    const std::vector<Point> ours = GpxPoints(ReadFile(Out("f.gpx")));
    const auto track = Track(ReadFile(Out("f.csv")));
    ASSERT_EQ(track.size(), 2400u);
    ASSERT_EQ(back.size(), 41u) << "a fix at 0, 1, ... 40 s";
    ASSERT_EQ(ours.size(), back.size());
    EXPECT_EQ(
        GpxPoints(ReadFile(Out("back.gpx")).substr(ReadFile(Out("back.gpx")).find("</trk>") + 6))
            .size(),
        back.size())
        << "the satellite altitude track has the same fixes";
    const double igcStep = 1.0 / 60000.0;  // a thousandth of a minute, in degrees
    for (size_t k = 0; k < back.size(); ++k) {
        SCOPED_TRACE("fix " + std::to_string(k));
        EXPECT_EQ(back[k].seconds - back[0].seconds, static_cast<int>(k));
        EXPECT_EQ(ours[k].seconds, back[k].seconds);
        // The row after frame 60k is the aircraft at k seconds (the first row: after frame 1).
        const auto& p = track[k == 0 ? 0 : 60 * k - 1];
        const double lat = 52.0 + p[2] / 111267.35, lon = 9.0 + p[0] / 68678.02;
        EXPECT_NEAR(back[k].lat, lat, igcStep * 0.5 + 1e-7) << "north " << p[2];
        EXPECT_NEAR(back[k].lon, lon, igcStep * 0.5 + 1e-7) << "east " << p[0];
        EXPECT_NEAR(back[k].ele, 100.0 + p[1], 0.5 + 1e-6);
        EXPECT_NEAR(ours[k].lat, lat, 1e-6);
        EXPECT_NEAR(ours[k].lon, lon, 1e-6);
    }
    // It flew a full circle and some: the track is no line of one point.
    EXPECT_GT(std::fabs(back.back().lat - back.front().lat) * 111267.35, 50.0);
}

TEST_F(FlightLogTest, TheLogFollowsTheAircraftAcrossWorldShiftsAndARestart) {
    // The default scene as it is but for the world moving back every 50 m (2000 in the file), in
    // an assets folder of its own that shares the real one's templates; held nose down, the glider
    // dives into the ground three times (at 26, 38 and 50 s), and each time the flight starts again
    // at the launch 4 s later.
    const std::string timeline = Out("dive.json");
    std::ofstream(timeline)
        << R"({ "events": [ {"time": 20, "accelerometer": [0, -0.7, -0.7]} ] })";
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets / "scenes");
    for (const char* shared : {"templates", "aircraft", "terrain", "input", "settings"})
        fs::create_directory_symlink(fs::path(ALOFT_SOURCE_DIR) / "assets" / shared,
                                     assets / shared);
    std::string scene = ReadFile(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/default.json");
    for (size_t at; (at = scene.find("\"distance\": 2000")) != std::string::npos;)
        scene.replace(at, 16, "\"distance\": 50");
    std::ofstream(assets / "scenes" / "default.json") << scene;
    Fly("--seconds 60 --scene '" + (assets / "scenes" / "default.json").string() + "' --input '" +
        timeline + "' --dump '" + Out("d.json") + "'");
    // The world did move under the last flight (after the third restart).
    double offset = 0.0;
    const Json dump = ParseJsonFile(Out("d.json"));
    for (const Json& o : dump["objects"])
        if (o["path"] == "Aircraft/Sailplane/Fuselage")
            for (const Json& c : o["components"])
                if (c["type"] == "FloatingOriginAdvanced")
                    offset = std::hypot(c["fields"]["worldOffset"][0].get<double>(),
                                        c["fields"]["worldOffset"][2].get<double>());
    EXPECT_GT(offset, 40.0);
    const std::vector<Point> back = GpxPoints(ReadFile(Out("back.gpx")));
    ASSERT_EQ(back.size(), 61u);
    int jumps = 0;
    for (size_t k = 1; k < back.size(); ++k) {
        const double north = (back[k].lat - back[k - 1].lat) * 111162.06;  // at 46.55 N
        const double east = (back[k].lon - back[k - 1].lon) * 76692.20;
        // A glider covers some 10-40 m a second; a world shift read as travel would be 100 m.
        if (std::hypot(north, east) > 60.0) {
            ++jumps;
            // Within a second of the launch: some 13 m on.
            EXPECT_NEAR(back[k].lat, back.front().lat, 15.0 / 111162.06)
                << "a jump at " << k << " s";
        }
    }
    EXPECT_EQ(jumps, 3) << "only the restarts move the aircraft back to the launch";
    EXPECT_NEAR(back.front().lat, 46.55 + (-200.0) / 111162.06, 2e-5) << "launch at z = -200 m";
    EXPECT_NEAR(back.front().ele, 600.0 + 215.0, 1.0) << "launch at y = 215 m over 600 m";
}

}  // namespace
}  // namespace aloft
