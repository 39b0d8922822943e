#include "platform/devices/ScreenTilt.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/devices/Input.h"
#include "platform/devices/TiltStandIn.h"

namespace aloft {
namespace {

struct MotionCase {
    const char* name;
    Vec3 push;  // m/s^2 in the device's natural axes, as the browser reports it
    int angle;  // screen orientation angle
    Vec3 pull;  // g in the screen's axes
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr float g = ScreenTilt::kStandardGravity;

// A phone held level in front of the player in each way it can be held, then rolled right
// (right edge of the screen down) by 30 degrees: sin 30 = 0.5, cos 30 = 0.866.
const MotionCase kMotionCases[] = {
    {"PortraitUpright", {0, g, 0}, 0, {0, -1, 0}},
    // Landscape with the device's top to the player's left: its +x points up.
    {"LandscapeTopLeft", {g, 0, 0}, 90, {0, -1, 0}},
    {"LandscapeTopRight", {-g, 0, 0}, 270, {0, -1, 0}},
    {"PortraitUpsideDown", {0, -g, 0}, 180, {0, -1, 0}},
    {"FlatOnItsBack", {0, 0, g}, 90, {0, 0, -1}},
    // Rolled right: the pull gains +0.5 along the screen's x whichever way round it is held.
    {"PortraitRolledRight", {-0.5f * g, 0.866f * g, 0}, 0, {0.5f, -0.866f, 0}},
    {"LandscapeTopLeftRolledRight", {0.866f * g, 0.5f * g, 0}, 90, {0.5f, -0.866f, 0}},
    {"LandscapeTopRightRolledRight", {-0.866f * g, -0.5f * g, 0}, 270, {0.5f, -0.866f, 0}},
    // Angles off a quarter turn go to the nearest one; negative ones count back.
    {"AngleMinus90IsTopRight", {-g, 0, 0}, -90, {0, -1, 0}},
    {"Angle88IsTopLeft", {g, 0, 0}, 88, {0, -1, 0}},
};

class ScreenTiltMotion : public testing::TestWithParam<MotionCase> {};

TEST_P(ScreenTiltMotion, ReadsGravityInTheScreensFrame) {
    const MotionCase& c = GetParam();
    const Vec3 v = ScreenTilt::FromDeviceMotion(c.push, c.angle);
    EXPECT_NEAR(v.x, c.pull.x, 1e-5f);
    EXPECT_NEAR(v.y, c.pull.y, 1e-5f);
    EXPECT_NEAR(v.z, c.pull.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Holds, ScreenTiltMotion, testing::ValuesIn(kMotionCases),
                         [](const testing::TestParamInfo<MotionCase>& i) {
                             return std::string(i.param.name);
                         });

// A real phone held in landscape at an attitude reads what the desktop's stand-in phone reports
// for that attitude, so calibration and sensitivity behave alike on both.
TEST(ScreenTilt, LandscapePhoneReadsAsTheStandInAtTheSameAttitude) {
    const float attitudes[][2] = {{0, 0}, {30, 0}, {0, 30}, {-20, 10}, {45, -15}};
    for (const auto& a : attitudes) {
        const Vec3 screen = TiltStandIn::Acceleration(a[0], a[1]);
        // The same pull in the device's axes with its top to the player's left, reversed.
        const Vec3 push = Vec3{screen.y, -screen.x, screen.z} * -g;
        const Vec3 v = ScreenTilt::FromDeviceMotion(push, 90);
        EXPECT_NEAR(v.x, screen.x, 1e-5f) << a[0] << ", " << a[1];
        EXPECT_NEAR(v.y, screen.y, 1e-5f) << a[0] << ", " << a[1];
        EXPECT_NEAR(v.z, screen.z, 1e-5f) << a[0] << ", " << a[1];
    }
    const Vec3 level = TiltStandIn::Acceleration(0, 0);
    EXPECT_FLOAT_EQ(level.y, Input::kRestingAcceleration.y);
}

}  // namespace
}  // namespace aloft
