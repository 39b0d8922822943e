#include "platform/render/RenderScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace aloft {
namespace {

constexpr float kPeriod = 1.0f / 60.0f;  // the budget: 16.67 ms; 60 % is 10 ms, half 8.33

// The scales in the order they were taken, and when (seconds of frames).
struct Trace {
    std::vector<float> scales;
    std::vector<float> times;
};

// Frames for `seconds`, each costing `workAt(scale)` seconds. `vsync`: the swap waits for the
// display, so the work reads as whole periods; otherwise a frame limiter sleeps out the period.
void Fly(RenderScale& rs, float seconds, const std::function<float(float)>& workAt, Trace& trace,
         float& clock, bool vsync = false) {
    for (const float end = clock + seconds; clock < end;) {
        float work = workAt(rs.scale());
        if (vsync) work = std::ceil(work / kPeriod - 1e-3f) * kPeriod;
        const float interval = std::max(work, kPeriod);
        rs.AddFrame(work, interval);
        clock += interval;
        if (trace.scales.empty() || trace.scales.back() != rs.scale()) {
            trace.scales.push_back(rs.scale());
            trace.times.push_back(clock);
        }
    }
}

// Work as a fixed part plus a part that grows with the pixels (scale squared).
std::function<float(float)> Load(float fixedMs, float fullScaleMs) {
    return [=](float s) { return (fixedMs + fullScaleMs * s * s) / 1000.0f; };
}

TEST(RenderScaleTest, ASlowStartGoesToTheFloorAndClimbsToWhereTheWorkFits) {
    struct Case {
        float fixedMs, fullScaleMs;
        std::vector<float> scales;
    };
    // A slow first window (over 10 ms) goes to the floor; the next, there, splits the work and
    // climbs to the highest level it would hold at: 16 s² ms is 8.07 at 0.71 (11.6 at 0.85);
    // 1 + 10 s² is 8.2 at 0.85 (11 at full scale). 2 + 36 s² is slow even at the floor (11.0);
    // 8 + 4 s² would be 10.02 at 0.71. 5 ms is no slow start.
    const Case cases[] = {{2.0f, 36.0f, {1.0f, 0.5f}},
                          {0.0f, 16.0f, {1.0f, 0.5f, 0.71f}},
                          {1.0f, 10.0f, {1.0f, 0.5f, 0.85f}},
                          {8.0f, 4.0f, {1.0f, 0.5f}},
                          {1.0f, 4.0f, {1.0f}}};
    for (const Case& c : cases) {
        RenderScale rs;
        Trace trace;
        float clock = 0.0f;
        Fly(rs, 10.0f, Load(c.fixedMs, c.fullScaleMs), trace, clock);
        EXPECT_EQ(c.scales, trace.scales) << c.fixedMs << " + " << c.fullScaleMs << " s²";
        // A window each: 15 frames or a quarter of a second of work.
        if (trace.times.size() > 2) {
            EXPECT_LT(trace.times[2], 1.0f);
        }
    }
}

TEST(RenderScaleTest, StepsDownALevelAtATimeUnderLoadAndNeverBelowItsFloor) {
    RenderScale rs;
    Trace trace;
    float clock = 0.0f;
    Fly(rs, 2.0f, Load(1.0f, 4.0f), trace, clock);  // a light start: full scale
    ASSERT_EQ((std::vector<float>{1.0f}), trace.scales);
    const float loaded = clock;
    // 2 + 36 s² ms: 38 ms at 1, 28 at 0.85, 20.1 at 0.71, 11.0 at 0.5: all over the 10 ms it
    // aims for.
    Fly(rs, 10.0f, Load(2.0f, 36.0f), trace, clock);
    EXPECT_EQ((std::vector<float>{1.0f, 0.85f, 0.71f, 0.5f}), trace.scales);
    // Each step takes one window of a quarter of a second of work (or 15 frames) at most.
    EXPECT_LT(trace.times.back() - loaded, 1.0f);
    // Ten times heavier: it stays on the floor.
    Fly(rs, 30.0f, Load(20.0f, 300.0f), trace, clock);
    EXPECT_EQ(0.5f, trace.scales.back());
    EXPECT_EQ(4u, trace.scales.size());
}

TEST(RenderScaleTest, StepsBackUpWithHeadroom) {
    RenderScale rs;
    Trace trace;
    float clock = 0.0f;
    Fly(rs, 10.0f, Load(20.0f, 300.0f), trace, clock);
    ASSERT_EQ(0.5f, rs.scale());
    trace = {};
    // 1 + 4 s² ms: 2 ms at 0.5, 3.0 at 0.71, 3.9 at 0.85; grown by the next level's pixels each
    // stays under the 8.33 ms that leaves headroom (2 x 0.71² / 0.5² = 4.0, 3.9 / 0.85² = 5.4).
    Fly(rs, 10.0f, Load(1.0f, 4.0f), trace, clock);
    EXPECT_EQ((std::vector<float>{0.5f, 0.71f, 0.85f, 1.0f}), trace.scales);
}

TEST(RenderScaleTest, ABorderlineLoadSettlesWithoutSwinging) {
    RenderScale rs;
    Trace trace;
    float clock = 0.0f;
    // 2 + 14 s² ms: 16 ms at 1 and 12.1 at 0.85 are slow; 9.06 at 0.71 holds (under 10), and
    // 9.06 ms grown by 0.85² / 0.71² is 13.0, more than the 8.33 ms a step up needs.
    Fly(rs, 5.0f, Load(2.0f, 14.0f), trace, clock);
    ASSERT_EQ(0.71f, rs.scale());
    trace = {};
    Fly(rs, 120.0f, Load(2.0f, 14.0f), trace, clock);
    EXPECT_EQ((std::vector<float>{0.71f}), trace.scales);
}

TEST(RenderScaleTest, FramesHeldByVsyncAreNotSlowAndTryALevelUpLessAndLessOften) {
    RenderScale rs;
    Trace trace;
    float clock = 0.0f;
    Fly(rs, 10.0f, Load(20.0f, 300.0f), trace, clock);
    ASSERT_EQ(0.5f, rs.scale());
    // A display that waits for its vsync, and a GPU at 4 + 20 s² ms: 9.0 at 0.5, 14.1 at 0.71
    // (each read as one whole period, 16.67 ms), 18.5 at 0.85 (two periods: late, so slow).
    trace = {};
    Fly(rs, 300.0f, Load(4.0f, 20.0f), trace, clock, /*vsync=*/true);
    // Up after 8 s on time at each level until 0.85 misses, then back to 0.71.
    ASSERT_GE(trace.scales.size(), 5u);
    EXPECT_EQ((std::vector<float>{0.5f, 0.71f, 0.85f, 0.71f}),
              std::vector<float>(trace.scales.begin(), trace.scales.begin() + 4));
    // The tries of 0.85 come 16, 32, 64, 64 s apart (give or take a window).
    std::vector<float> tries;
    for (size_t i = 0; i < trace.scales.size(); ++i)
        if (trace.scales[i] == 0.85f) tries.push_back(trace.times[i]);
    ASSERT_GE(tries.size(), 4u);
    const float expected[] = {16.0f, 32.0f, 64.0f, 64.0f};
    for (size_t i = 1; i < std::min<size_t>(tries.size(), 5); ++i)
        EXPECT_NEAR(expected[i - 1], tries[i] - tries[i - 1], 1.5f) << "gap " << i;
    EXPECT_NE(0.5f, trace.scales.back());  // never pushed down by frames on time
}

TEST(RenderScaleTest, HighAndLowFixTheScaleAndAutoTakesUpWhereItWas) {
    RenderScale rs;
    Trace trace;
    float clock = 0.0f;
    Fly(rs, 0.6f, Load(2.0f, 30.0f), trace, clock);
    const float autoScale = rs.scale();
    ASSERT_LT(autoScale, 1.0f);
    rs.SetQuality(RenderScale::Quality::High);
    Fly(rs, 10.0f, Load(20.0f, 300.0f), trace, clock);
    EXPECT_EQ(1.0f, rs.scale());
    rs.SetQuality(RenderScale::Quality::Low);
    Fly(rs, 10.0f, Load(0.1f, 0.1f), trace, clock);
    EXPECT_EQ(0.5f, rs.scale());
    rs.SetQuality(RenderScale::Quality::Auto);
    EXPECT_EQ(autoScale, rs.scale());
    rs.AddFrame(NAN, kPeriod);
    rs.AddFrame(-1.0f, kPeriod);
    EXPECT_EQ(autoScale, rs.scale());
}

TEST(RenderScaleTest, ReadsTheSettingsText) {
    struct Case {
        const char* text;
        RenderScale::Quality quality;
        bool known;
    };
    const Case cases[] = {
        {"Auto", RenderScale::Quality::Auto, true},  {"Low", RenderScale::Quality::Low, true},
        {"High", RenderScale::Quality::High, true},  {"", RenderScale::Quality::Auto, false},
        {"high", RenderScale::Quality::Auto, false}, {"Ultra", RenderScale::Quality::Auto, false}};
    for (const Case& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(c.quality, RenderScale::Parse(c.text, &known)) << c.text;
        EXPECT_EQ(c.known, known) << c.text;
        if (c.known) {
            EXPECT_EQ(std::string(c.text), RenderScale::Name(c.quality));
        }
    }
}

TEST(RenderScaleTest, ScaledSizeRoundsAndKeepsAPixel) {
    struct Case {
        int w, h;
        float scale;
        int sw, sh;
    };
    const Case cases[] = {{1280, 720, 0.5f, 640, 360},
                          {1280, 720, 0.71f, 909, 511},
                          {2340, 1080, 0.6f, 1404, 648},
                          {1, 1, 0.5f, 1, 1}};
    for (const Case& c : cases) {
        int sw = 0, sh = 0;
        RenderScale::ScaledSize(c.w, c.h, c.scale, sw, sh);
        EXPECT_EQ(c.sw, sw) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(c.sh, sh) << c.w << "x" << c.h << " at " << c.scale;
    }
}

}  // namespace
}  // namespace aloft
