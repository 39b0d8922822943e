// A dial's numbers past any real instrument: refused at load by name, and whatever reaches the
// dial at run time leaves its needle, marks and texts finite.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "instruments/Gauge.h"
#include "platform/core/LoadError.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

std::string DialJson(const std::string& fields) {
    return R"({"name": "Dial", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
        {"type": "Gauge", "gaugeBase": "HUD/Dial", "markParent": "HUD/Dial/Marks",
         "needle": "HUD/Dial/Needle", "gaugeTitleText": "HUD/Dial/Title",
         "valueText": "HUD/Dial/Value", "markSize_Big": [4, 16], "markSize_Small": [2, 8])" +
           (fields.empty() ? "" : ", " + fields) + R"(}],
      "children": [
        {"name": "Marks", "components": [{"type": "RectTransform"}]},
        {"name": "Needle", "components": [{"type": "RectTransform"}]},
        {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
        {"name": "Value", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})";
}

TEST(GaugeBadValuesTest, ValuesBeyondAnyDialAreRefusedAtLoadByName) {
    for (const char* field :
         {R"("markRadiusCoeff": 3e38)", R"("valueNumbersRadCoeff": -3e38)",
          R"("numDivisor": 1e-38)", R"("numDivisor": 0)", R"("msConversion": 3e38)",
          R"("needleStartDeg": 3e38)", R"("needleEndDeg": -3e38)", R"("minValue": -3e38)",
          R"("maxValue": 3e38)", R"("value": 3e38)", R"("markSize_Big": [4, 3e38])"}) {
        SCOPED_TRACE(field);
        test::UiFixture f;
        const std::string name = std::string(field).substr(1, std::string(field).find('"', 1) - 1);
        try {
            f.LoadUi(DialJson(field));
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(e.jsonPath().find("/components/1/" + name), std::string::npos)
                << e.jsonPath();
        }
    }
}

// What FlightInfo or code puts into `value` each frame, at the widest legal dial: the needle
// and the readout stay finite, the readout a plain number.
TEST(GaugeBadValuesTest, AnyIncomingValueLeavesTheNeedleAndReadoutFinite) {
    struct Case {
        float value;
        bool clamp;
        double readout;  // after 400 frames of the value held
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {3e38f, true, 1e9},  // held to 1e6, times msConversion 1000
        {-3e38f, false, -1e9},
        {inf, false, 1e9},
        {std::nanf(""), true, 0},  // ignored: the smoothed value stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        test::UiFixture f;
        f.LoadUi(DialJson(R"("msConversion": 1000, "minValue": -1000000, "maxValue": 1000000,
                             "unitsPerMark": 100000, "needleStartDeg": 3600, "needleEndDeg": -3600)"));
        Gauge& g = f.Get<Gauge>("HUD/Dial");
        g.clampNeedle = c.clamp;
        g.value = c.value;
        f.Frames(400);
        const SceneNode& needle = f.Node("HUD/Dial/Needle");
        EXPECT_TRUE(needle.localEulerAngles().IsFinite());
        EXPECT_TRUE(std::isfinite(g.value_LP));
        // The smoothing settles within a float's step of the value.
        const std::string text = f.Get<Text>("HUD/Dial/Value").text;
        ASSERT_LT(text.size(), 12u) << text;
        EXPECT_NEAR(c.readout, std::stod(text), 1e3) << text;
    }
}

// A divisor or a span too small to divide by, put there by code before the face is built: the
// labels go undivided and the needle rests at its start instead of turning by infinity.
TEST(GaugeBadValuesTest, ADenormalDivisorOrSpanBuildsAFiniteFace) {
    test::UiFixture f;
    f.LoadUi(DialJson(R"("gaugeTitle": "Alt")"));
    Gauge& g = f.Get<Gauge>("HUD/Dial");
    g.markParent = nullptr;  // build again without a second set of marks
    g.numDivisor = 1e-38f;
    g.onStart();
    EXPECT_EQ("Alt", f.Get<Text>("HUD/Dial/Title").text);
    EXPECT_FLOAT_EQ(1.0f, g.numDivisor);
    EXPECT_FLOAT_EQ(1.2f, g.spdPerDeg);  // 240 degrees over 0..200
    g.minValue = 0.0f;
    g.maxValue = 1e-38f;
    g.onStart();
    EXPECT_FLOAT_EQ(0.0f, g.spdPerDeg);
    g.value = 50.0f;
    f.Frames(3);
    EXPECT_FLOAT_EQ(120.0f, f.Node("HUD/Dial/Needle").localEulerAngles().z);
}

}  // namespace
}  // namespace aloft
