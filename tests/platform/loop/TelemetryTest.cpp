#include "platform/loop/Telemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/TelemetryColumns.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Publishes a wind and a column of its own, as the wind and the floating origin will.
class ColumnSource : public Component {
public:
    void onStart() override {
        TelemetryColumns& columns = scene().telemetry();
        // A standard column name: the value fills the existing wind field and is left out of the
        // extra list.
        columns.Add("wind_x", *this, [](const SceneNode&) { return 3.0f; });
        columns.Add("offset_x", *this, [](const SceneNode& n) { return n.position().x + 1000.0f; });
    }
};

TEST(Telemetry, ComponentColumnsFillTheStandardOnesAndAppendTheirOwn) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& watched = s.CreateNode("Glider");
    watched.SetPosition({5, 20, 0});
    SceneNode& source = s.CreateNode("Source");
    source.AddComponent<ColumnSource>();
    f.Start();

    const std::vector<std::string> extra = Telemetry::ExtraColumns(s);
    ASSERT_EQ(extra, std::vector<std::string>{"offset_x"});
    const std::string header = Telemetry::CsvHeader(extra);
    EXPECT_TRUE(header.ends_with(",wind_x,wind_y,wind_z,offset_x")) << header;

    Telemetry::Sample sample = Telemetry::Measure(s, watched, nullptr, extra);
    EXPECT_EQ(sample.wind.x, 3.0f);
    EXPECT_EQ(sample.airspeed, 3.0f);  // at rest in a 3 m/s wind
    EXPECT_EQ(sample.extra, std::vector<float>{1005.0f});
    const std::string row = Telemetry::CsvRow(sample);
    // Wind y and z have no publisher and read 0; 1005 is x = 5 plus 1000.
    EXPECT_TRUE(row.ends_with(",3,0,0,1005")) << row;

    s.Destroy(source);  // its columns read 0 from then on
    // Destroy takes effect at the frame's end, so one must run first.
    f.Frames(1);
    sample = Telemetry::Measure(s, watched, nullptr, extra);
    EXPECT_EQ(sample.wind.x, 0.0f);
    EXPECT_EQ(sample.extra, std::vector<float>{0.0f});
}

// No NaN or infinity reaches the file: such a cell is empty, and the caller is told.
TEST(TelemetryTest, ValuesThatAreNoNumberLeaveTheirCellEmpty) {
    Telemetry::Sample sample;
    sample.time = 1.5;
    sample.airspeed = 12.0f;
    bool finite = false;
    EXPECT_TRUE(Telemetry::CsvRow(sample, &finite).starts_with("1.5,0,0,0,0,0,0,12,"));
    EXPECT_TRUE(finite);
    sample.velocity.y = std::numeric_limits<float>::quiet_NaN();
    sample.airspeed = std::numeric_limits<float>::infinity();
    sample.wind.z = -std::numeric_limits<float>::infinity();
    const std::string row = Telemetry::CsvRow(sample, &finite);
    EXPECT_FALSE(finite);
    EXPECT_TRUE(row.starts_with("1.5,0,0,0,0,,0,,0,")) << row;
    EXPECT_TRUE(row.ends_with(",0,0,")) << row;  // wind z, the last cell
    const std::string header = Telemetry::CsvHeader();
    EXPECT_EQ(std::count(row.begin(), row.end(), ','),
              std::count(header.begin(), header.end(), ','));
    EXPECT_EQ(row.find("nan"), std::string::npos);
    EXPECT_EQ(row.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace aloft
