/*
 * Checks how columns published by a component reach the telemetry header and rows. ColumnSource
 * adds its columns in onStart, so the scene has to start before ExtraColumns is read. The
 * resulting list goes to both CsvHeader and Measure, which keeps names and values in the same
 * order.
 */
#include "platform/loop/Telemetry.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace aloft
