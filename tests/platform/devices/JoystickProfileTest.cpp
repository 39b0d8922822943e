#include "platform/devices/JoystickProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aloft {
namespace {

using Channel = JoystickProfile::Channel;

// A stick resting off centre (0.12) whose travel is uneven (-0.83 .. 0.91), swept as a pilot
// does: rest, then round the limits, passing the rest again.
TEST(JoystickProfileTest, ASweepWithAnOffCentreRestReadsExactlyMinusOneZeroAndOne) {
    CalibrationSweep sweep;
    sweep.Begin({0.12f, -0.05f});
    for (float r : {0.3f, 0.91f, 0.5f, 0.12f, -0.4f, -0.83f, -0.6f, 0.1f})
        sweep.Add({r, -0.05f + 0.5f * r});
    std::vector<int> unmoved;
    const auto axes = sweep.Finish({}, &unmoved);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_TRUE(unmoved.empty());
    const JoystickProfile::AxisCalibration& a = axes[0];
    struct Case {
        float raw, expected;
    };
    for (Case c : {Case{0.12f, 0.0f}, Case{0.91f, 1.0f}, Case{-0.83f, -1.0f},
                   Case{0.515f, 0.5f},    // half of the 0.79 above the rest
                   Case{-0.355f, -0.5f},  // half of the 0.95 below it
                   Case{1.0f, 1.0f},      // past the recorded end: held at the end
                   Case{-1.0f, -1.0f}}) {
        SCOPED_TRACE(c.raw);
        EXPECT_NEAR(a.Apply(c.raw), c.expected, 1e-3f);
    }
}

TEST(JoystickProfileTest, AnAxisNotSweptBothWaysKeepsItsEarlierCalibration) {
    CalibrationSweep sweep;
    sweep.Begin({0.0f, 0.0f, 0.0f});
    sweep.Add({1.0f, 0.05f, 1.0f});    // axis 1 barely moves
    sweep.Add({-1.0f, -0.05f, 0.0f});  // axis 2 only one way (a switch flicked up)
    const std::vector<JoystickProfile::AxisCalibration> previous{{0, -1, 1}, {0.2f, -0.5f, 0.7f}};
    std::vector<int> unmoved;
    const auto axes = sweep.Finish(previous, &unmoved);
    EXPECT_EQ(unmoved, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(axes[1].centre, 0.2f);
    EXPECT_FLOAT_EQ(axes[1].max, 0.7f);
    EXPECT_FLOAT_EQ(axes[2].centre, 0.0f);  // no earlier one: the default
    EXPECT_FLOAT_EQ(axes[2].min, -1.0f);
}

Channel Make(bool reverse, float deadBand, float expo, float rate, float trim) {
    Channel c;
    c.reverse = reverse;
    c.deadBand = deadBand;
    c.expo = expo;
    c.rate = rate;
    c.trim = trim;
    return c;
}

// Worked by hand from the formula in docs/flying.md.
TEST(JoystickProfileTest, ShapingFollowsTheDocumentedFormula) {
    struct Case {
        const char* what;
        Channel channel;
        float x, expected;
    };
    const Case cases[] = {
        {"straight through", Make(false, 0, 0, 1, 0), 0.5f, 0.5f},
        {"reversed", Make(true, 0, 0, 1, 0), 0.5f, -0.5f},
        {"inside the dead band", Make(false, 0.1f, 0, 1, 0), 0.05f, 0.0f},
        {"at the dead band's edge", Make(false, 0.1f, 0, 1, 0), 0.1f, 0.0f},
        {"past the dead band: 0.45 / 0.9", Make(false, 0.1f, 0, 1, 0), 0.55f, 0.5f},
        {"full travel past the dead band", Make(false, 0.1f, 0, 1, 0), -1.0f, -1.0f},
        {"expo 0.5 at half: 0.25 + 0.0625", Make(false, 0, 0.5f, 1, 0), 0.5f, 0.3125f},
        {"expo 0.5 at minus half", Make(false, 0, 0.5f, 1, 0), -0.5f, -0.3125f},
        {"expo keeps the ends", Make(false, 0, 0.5f, 1, 0), 1.0f, 1.0f},
        {"expo 1: a cube", Make(false, 0, 1.0f, 1, 0), 0.5f, 0.125f},
        {"rate 0.5 at full", Make(false, 0, 0, 0.5f, 0), 1.0f, 0.5f},
        {"rate 0.5 at -0.6", Make(false, 0, 0, 0.5f, 0), -0.6f, -0.3f},
        {"trim at rest", Make(false, 0, 0, 1, 0.1f), 0.0f, 0.1f},
        {"trim held at the end", Make(false, 0, 0, 1, 0.1f), 1.0f, 1.0f},
        {"trim at the other end", Make(false, 0, 0, 1, 0.1f), -1.0f, -0.9f},
        // 0.6 reversed; (0.6 - 0.2) / 0.8 = 0.5; 0.25 + 0.0625 = 0.3125; x 0.8 = 0.25; - 0.05
        {"all five", Make(true, 0.2f, 0.5f, 0.8f, -0.05f), -0.6f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.channel.Shape(c.x), c.expected, 1e-6f);
    }
}

TEST(JoystickProfileTest, ModePresetsPutTheSticksOnTheirChannels) {
    // Left stick x, y, right stick x, y, two knobs; y negative pushed away.
    const std::vector<float> raw{0.1f, -0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    struct Case {
        int mode;
        float expected[6];  // aileron, elevator, throttle, rudder, 5, 6
    };
    for (Case c : {Case{2, {0.3f, 0.4f, 0.2f, 0.1f, 0.5f, 0.6f}},
                   Case{1, {0.3f, -0.2f, -0.4f, 0.1f, 0.5f, 0.6f}}}) {
        SCOPED_TRACE(c.mode);
        const JoystickProfile p = JoystickProfile::Preset(c.mode);
        EXPECT_EQ(p.PresetMode(), c.mode);
        for (int ch = 1; ch <= 6; ++ch)
            EXPECT_FLOAT_EQ(p.ChannelValue(ch, raw), c.expected[ch - 1]);
    }
    JoystickProfile p = JoystickProfile::Preset(2);
    p.channels[1].reverse = true;
    EXPECT_EQ(p.PresetMode(), 0);
    // A preset puts axes and reverses back and leaves trims alone.
    p.channels[0].trim = 0.1f;
    p.ApplyPreset(1);
    EXPECT_EQ(p.PresetMode(), 1);
    EXPECT_FLOAT_EQ(p.channels[0].trim, 0.1f);
    // A device with four axes has no knobs: channels 5 and 6 read 0.
    EXPECT_FLOAT_EQ(p.ChannelValue(5, {0, 0, 0, 0}), 0.0f);
}

TEST(JoystickProfileTest, StoredTextRoundTripsAndBadValuesAreHeldOrRefused) {
    JoystickProfile p = JoystickProfile::Preset(1);
    p.axes = {{0.1f, -0.8f, 0.9f}, {}};
    p.channels[2] = Make(true, 0.05f, 0.3f, 0.7f, -0.1f);
    p.channels[2].axis = 7;
    JoystickProfile back;
    ASSERT_TRUE(JoystickProfile::FromJson(ParseJsonText(p.ToJson().dump(), "t"), back));
    EXPECT_EQ(back.ToJson(), p.ToJson());

    Json edited = p.ToJson();
    edited["axes"][0] = {0.5, 0.2, 0.9};  // centre below the minimum
    edited["channels"][0]["trim"] = 5;
    edited["channels"][0]["rate"] = 0;
    edited["channels"][0]["axis"] = 99;
    edited["channels"][0]["expo"] = "lots";
    ASSERT_TRUE(JoystickProfile::FromJson(edited, back));
    EXPECT_FLOAT_EQ(back.axes[0].centre, 0.0f);  // the default calibration instead
    EXPECT_FLOAT_EQ(back.channels[0].trim, JoystickProfile::kMaxTrim);
    EXPECT_FLOAT_EQ(back.channels[0].rate, JoystickProfile::kMinRate);
    EXPECT_EQ(back.channels[0].axis, JoystickProfile::kMaxAxes - 1);
    EXPECT_FLOAT_EQ(back.channels[0].expo, 0.0f);

    std::string why;
    for (const char* text : {"[]", R"({"axes": []})", R"({"axes": [], "channels": [{}]})"}) {
        SCOPED_TRACE(text);
        JoystickProfile untouched = JoystickProfile::Preset(2);
        EXPECT_FALSE(JoystickProfile::FromJson(ParseJsonText(text, "t"), untouched, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(untouched.PresetMode(), 2);
    }
}

}  // namespace
}  // namespace aloft
