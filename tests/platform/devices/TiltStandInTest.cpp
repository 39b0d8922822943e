#include "platform/devices/TiltStandIn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/devices/Input.h"

namespace aloft {
namespace {

// How far a full axis tilts the stand-in for the channels' full scale (1 / sensitivity).
TEST(TiltStandIn, AFullAxisTiltsAsFarAsTheChannelsNeed) {
    // The angle is the arcsine of the full scale, so 1 / 3 gives 19.47 degrees. Above 1 it stops
    // at 90; 0 and NaN give 15.
    const struct {
        const char* what;
        float fullScale;
        float degrees;
    } cases[] = {
        {"sensitivity 1.5", 1.0f / 1.5f, 41.81f},
        {"sensitivity 3", 1.0f / 3.0f, 19.47f},
        {"sensitivity 0.75: a g is not enough", 1.0f / 0.75f, 90.0f},
        {"unknown", 0.0f, 15.0f},
        {"nonsense", std::nanf(""), 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(TiltStandIn::AxisTiltDegrees(c.fullScale), c.degrees, 0.01f);
    }
    Input input;
    input.SetTiltFullScale(-1.0f);
    EXPECT_EQ(input.tiltFullScale(), 0.0f) << "a negative full scale is none";
}

}  // namespace
}  // namespace aloft
