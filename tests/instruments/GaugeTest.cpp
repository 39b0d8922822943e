/*
 * Builds a small dial from JSON and checks the face it lays out, then sets values on it and checks
 * where the needle and the readout go. Each case loads a dial of its own, so no smoothed value or
 * readout clock carries over between cases. The face is inspected straight after construction,
 * without running a frame, whereas the needle and readout checks set `value` first and then step
 * frames. Angles on the face are bearings clockwise from the top, while the needle is compared by
 * its z rotation, which falls as the value rises.
 */
#include "instruments/Gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Angles.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/Angles.h"

namespace aloft {
namespace {

// A dial 200 wide (mark radius 90) with its face, marks, needle and three texts; `fields` are
// the Gauge's own, added to the references.
struct Dial {
    test::UiFixture f;
    // Points into the scene held by `f`, so it is good only as long as this Dial.
    Gauge* gauge = nullptr;

    // `fields` is spliced in after a comma, so it must be bare JSON members with no comma at
    // either end.
    explicit Dial(const std::string& fields = "") {
        f.LoadUi(
            R"({"name": "Dial", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
            {"type": "Gauge", "gaugeBase": "HUD/Dial", "markParent": "HUD/Dial/Marks",
             "needle": "HUD/Dial/Needle", "gaugeTitleText": "HUD/Dial/Title",
             "valueText": "HUD/Dial/Value", "valueUnitText": "HUD/Dial/Unit",
             "markSize_Big": [4, 16], "markSize_Small": [2, 8],
             "markColor_Big": [1, 0, 0, 1], "markColor_Small": [0, 0, 1, 1])" +
            (fields.empty() ? "" : ", " + fields) + R"(}],
          "children": [
            {"name": "Marks", "components": [{"type": "RectTransform"}]},
            {"name": "Needle", "components": [{"type": "RectTransform"}]},
            {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Value", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Unit", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
        gauge = &f.Get<Gauge>("HUD/Dial");
    }
    SceneNode* Face(const std::string& name) {
        return f.scene().FindPath("HUD/Dial/Marks/" + name);
    }
    // Probes indices from 0 and stops at the first one missing, so it also proves the numbering
    // has no gap up to the count; anything after a gap would go uncounted.
    int Count(const std::string& prefix) {
        int n = 0;
        while (Face(prefix + std::to_string(n))) ++n;
        return n;
    }
    // The label must exist: the looked-up node is dereferenced unchecked, so tests check the count
    // first.
    std::string Label(int i) {
        return Face("valueNum_" + std::to_string(i))->GetComponent<aloft::Text>()->text;
    }
    std::string TextOf(const std::string& child) {
        return f.Get<aloft::Text>("HUD/Dial/" + child).text;
    }
    float NeedleDeg() { return test::Wrap180(f.Node("HUD/Dial/Needle").localEulerAngles().z); }
    // The direction a mark or label sits in, clockwise from straight up.
    float BearingDeg(const std::string& name) {
        // x goes first into atan2, which puts 0 at the top and makes the right side positive: (90,
        // 0) gives 90, (-90, 0) gives -90.
        const Vec2 at = Face(name)->GetComponent<RectTransform>()->anchoredPosition();
        return std::atan2(at.x, at.y) * kDegPerRad;
    }
};

// 200 units at 5 a mark make 40 steps and so 41 marks, 240 / 40 = 6 degrees apart. A label on
// every fourth mark gives 40 / 4 + 1 = 11, each 20 units on from the last.
TEST(GaugeTest, TheDefaultFaceHas41MarksOver240DegreesAnd11LabelsFrom0To200) {
    Dial d;
    ASSERT_EQ(d.Count("mark_"), 41);
    ASSERT_EQ(d.Count("valueNum_"), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(d.Label(i), std::to_string(20 * i)) << i;
    EXPECT_EQ(d.TextOf("Title"), "gauge");
    EXPECT_EQ(d.TextOf("Unit"), "km/h");

    // From the lower left (-120) clockwise over the top (0 at mark 20) to the lower right.
    for (int j : {0, 1, 20, 40})
        EXPECT_NEAR(d.BearingDeg("mark_" + std::to_string(j)), -120 + 6 * j, 1e-3) << j;
    // Every fourth mark from the first is big: outer end on radius 90, long axis radial.
    SceneNode& big = *d.Face("mark_4");
    SceneNode& small = *d.Face("mark_5");
    EXPECT_EQ(big.GetComponent<RectTransform>()->sizeDelta(), Vec2(4, 16));
    EXPECT_EQ(big.GetComponent<Image>()->color.r, 1.0f);
    EXPECT_EQ(small.GetComponent<RectTransform>()->sizeDelta(), Vec2(2, 8));
    EXPECT_EQ(small.GetComponent<Image>()->color.b, 1.0f);
    // The position is the mark's centre, so it lies half a length inside radius 90: 8 for the 16
    // long mark, 4 for the 8 long one.
    EXPECT_NEAR(big.GetComponent<RectTransform>()->anchoredPosition().Length(), 90 - 8, 1e-3);
    EXPECT_NEAR(small.GetComponent<RectTransform>()->anchoredPosition().Length(), 90 - 4, 1e-3);
    // Mark 4 bears -120 + 4 x 6 = -96; z turns the other way from a bearing, hence the outer minus
    // and a z of 96.
    EXPECT_NEAR(test::Wrap180(big.localEulerAngles().z), -(-120 + 24), 1e-3);
    EXPECT_FALSE(big.GetComponent<Image>()->raycastTarget);
    // Labels at 0.75 of the marks' radius, in line with their big mark.
    EXPECT_NEAR(d.Face("valueNum_1")->GetComponent<RectTransform>()->anchoredPosition().Length(),
                67.5, 1e-3);
    EXPECT_NEAR(d.BearingDeg("valueNum_1"), d.BearingDeg("mark_4"), 1e-3);
}

TEST(GaugeTest, RangeStepAndDivisorShapeTheFace) {
    struct Case {
        const char* fields;
        // Labels sit on big marks only, every fourth by default: 4 marks leave just the one at
        // index 0, while 21 marks with a big one every 5 give indices 0, 5, 10, 15 and 20.
        int marks, labels;
        // In the first case a unit is 240 / 10 = 24 degrees, so the mark at 9 bears -120 + 216 =
        // 96.
        float lastMarkDeg;
        const char* lastLabel;
        const char* title;
    } cases[] = {
        // round(3.33) + 1 marks, the last at 9, short of the end: no mark is added at 10.
        {R"("maxValue": 10, "unitsPerMark": 3)", 4, 1, -120 + 9 * 24.0f, "0", "gauge"},
        {R"("maxValue": 10, "unitsPerMark": 2, "marksPerBigMark": 1)", 6, 6, 120, "10", "gauge"},
        {R"("maxValue": 2000, "unitsPerMark": 50, "numDivisor": 10, "gaugeTitle": "Alt")", 41, 11,
         120, "200", "x10 Alt"},
        {R"("minValue": -10, "maxValue": 10, "unitsPerMark": 1, "marksPerBigMark": 5,
            "numUnitsModifier": "0.0")",
         21, 5, 120, "10.0", "gauge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Dial d(c.fields);
        EXPECT_EQ(d.Count("mark_"), c.marks);
        EXPECT_EQ(d.Count("valueNum_"), c.labels);
        EXPECT_NEAR(d.BearingDeg("mark_" + std::to_string(c.marks - 1)), c.lastMarkDeg, 1e-3);
        EXPECT_EQ(d.Label(c.labels - 1), c.lastLabel);
        EXPECT_EQ(d.TextOf("Title"), c.title);
    }
}

// The cases are an empty span, a step of zero, a negative step, and a step so fine that 0 to 200
// would need two million marks.
TEST(GaugeTest, AFaceThatCannotBeBuiltIsRefusedWithoutMarks) {
    for (const char* fields : {R"("maxValue": 0)", R"("unitsPerMark": 0)", R"("unitsPerMark": -5)",
                               R"("unitsPerMark": 0.0001)"}) {
        SCOPED_TRACE(fields);
        Dial d(fields);
        EXPECT_EQ(d.Count("mark_"), 0);
        // With no face built, a value is still fed in to show that the needle's angle does not
        // become infinite or NaN.
        d.gauge->value = 50;
        d.f.Frames(3);
        EXPECT_TRUE(std::isfinite(d.NeedleDeg()));
    }
    Dial zeroBig(R"("marksPerBigMark": 0)");  // every mark big rather than a division by zero
    EXPECT_EQ(zeroBig.Count("valueNum_"), 41);
}

TEST(GaugeTest, TheNeedleSettlesOnTheValueAndStopsAtItsEndsWhenClamped) {
    // 0 to 200 over 240 degrees: 1.2 degrees a unit from 120 at 0. 50 to 150: 2.4 a unit from
    // 120 at 50. -10 to 10: 12 a unit from 120 at -10.
    constexpr const char* k50To150 = R"("minValue": 50, "maxValue": 150, )";
    // Both range strings end in a comma because `clampNeedle` is appended right after them.
    constexpr const char* kMinus10To10 = R"("minValue": -10, "maxValue": 10, )";
    struct Case {
        float value;
        bool clamp;
        float deg;
        const char* range = "";
    } cases[] = {
        {0, true, 120},
        {100, true, 0},
        {200, true, -120},
        {250, true, -120},
        {250, false, -180},
        {-50, true, 120},
        {-25, false, 150},
        {50, true, 120, k50To150},
        {75, true, 60, k50To150},
        {100, true, 0, k50To150},
        {-10, true, 120, kMinus10To10},
        {0, true, 0, kMinus10To10},
        {5, true, -60, kMinus10To10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << c.value);
        Dial d(std::string(c.range) + R"("clampNeedle": )" + (c.clamp ? "true" : "false"));
        d.gauge->value = c.value;
        // Each frame leaves 89% of the gap, so after 300 frames what remains is far below the 0.01
        // degree tolerance.
        d.f.Frames(300);
        // The difference is wrapped, not just the reading, because 250 unclamped lands on 120 -
        // 300 = -180, which may equally read as 180; unwrapped, that would look like an error of
        // 360.
        EXPECT_NEAR(test::Wrap180(d.NeedleDeg() - c.deg), 0, 1e-2) << d.NeedleDeg();
    }
}

TEST(GaugeTest, TheNeedleSweepsTowardsAJumpClosing11PercentOfTheGapAFrame) {
    Dial d;
    d.gauge->value = 100;
    // The gap from 100 shrinks to 89, 79.21 and 70.4969, which leaves these values shown. The
    // needle follows the smoothed value, so the first frame puts it at 120 - 11 x 1.2 = 106.8.
    for (float shown : {11.0f, 20.79f, 29.5031f}) {
        d.f.Frames(1);
        EXPECT_NEAR(d.gauge->value_LP, shown, 1e-3);
        EXPECT_NEAR(d.NeedleDeg(), 120 - shown * 1.2f, 1e-3);
    }
}

TEST(GaugeTest, TheReadoutIsRewrittenAtMostTenTimesASecond) {
    Dial d(R"("unitsModifier": "0.0")");
    d.gauge->value = 100;
    d.f.Frames(1, 0.06f);
    EXPECT_EQ(d.TextOf("Value"), "") << "not before the clock passes 0.1 s";
    d.f.Frames(1, 0.06f);
    const std::string first = d.TextOf("Value");
    // Two frames of smoothing give 20.79, shown to one decimal. The long 0.06 s frames close the
    // same 11% each, so the smoothing counts frames, not seconds.
    EXPECT_EQ(first, "20.8");
    d.f.Frames(1, 0.05f);  // 0.05 s after the refresh: the text holds
    // The smoothed value has already moved on to 29.5 here, so an unchanged text shows that the
    // clock holds it back.
    EXPECT_EQ(d.TextOf("Value"), first);
    d.f.Frames(1, 0.06f);  // 0.11 s after it: rewritten
    // Fourth frame: 29.5031 + 0.11 x 70.4969 = 37.26. The rewrite takes the current smoothed
    // value, including the step made while the text was held.
    EXPECT_EQ(d.TextOf("Value"), "37.3");
}

}  // namespace
}  // namespace aloft
