/*
 * Checks how a root canvas turns its units into screen pixels, and that layout, node transform and
 * input all agree on the result. The screen size is shared state set through
 * Canvas::SetScreenSize, either before the HUD is loaded or later as a resize. Most tests load the
 * same HUD and compare corners in pixels with unit sizes times the expected scale. The last one
 * feeds in bad reference sizes and checks the error's path and text.
 */
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/LoadError.h"
#include "platform/debug/HookRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// A root canvas "HUD" with the given fields, holding a 44 x 240 slider-sized bar pinned 44, 64
// in from the lower-left corner and a 100 x 40 button pinned 20 in from the upper-right.
void LoadHud(test::UiFixture& f, const std::string& canvasFields) {
    // The comma is added only when there are fields, so an empty string leaves a canvas with
    // nothing but defaults.
    f.LoadText(R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas")" +
               (canvasFields.empty() ? "" : ", " + canvasFields) + R"(}], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                        "pivot": [0, 0], "anchoredPosition": [44, 64], "sizeDelta": [44, 240]},
                                       {"type": "Image"}]},
        {"name": "Btn", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                        "pivot": [1, 1], "anchoredPosition": [-20, -20], "sizeDelta": [100, 40]},
                                       {"type": "Image"}, {"type": "Button"}, {"type": "HookRecorder"}]}]}]})");
    // Start belongs to the helper, so an error from reading the text or from starting the scene
    // reaches the caller from one call.
    f.Start();
}

struct ScaleCase {
    const char* name;
    const char* fields;  // the canvas's
    Vec2 screen;
    // The smaller of screen width / referenceWidth and screen height / referenceHeight, times
    // scaleFactor. For 2340 x 1080 against 1280 x 720 that is min(1.83, 1.5) = 1.5, so the whole
    // reference area still fits.
    float scale;  // pixels per unit
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, TheRootCanvasScalesByTheSmallerRatioAndPinnedRectanglesFollow) {
    const ScaleCase& c = GetParam();
    test::UiFixture f;
    Canvas::SetScreenSize(c.screen.x, c.screen.y);
    LoadHud(f, c.fields);
    const Canvas& canvas = f.Get<Canvas>("HUD");
    EXPECT_NEAR(canvas.effectiveScaleFactor(), c.scale, 1e-5f);
    // The canvas's size is in units, so it shrinks as the scale grows: 2340 x 1080 at 1.5 is 1560
    // x 720 units.
    EXPECT_NEAR(canvas.size().x, c.screen.x / c.scale, 1e-2f);
    EXPECT_NEAR(canvas.size().y, c.screen.y / c.scale, 1e-2f);
    // Units become pixels through the scale, margins and all, at either corner.
    const auto bar = f.Get<RectTransform>("HUD/Bar").worldCorners();
    // Corner 0 is the lower left and corner 2 the upper right. At 1.5 the bar runs from (66, 96)
    // to (132, 456).
    EXPECT_NEAR(bar[0].x, 44 * c.scale, 1e-3f);
    EXPECT_NEAR(bar[0].y, 64 * c.scale, 1e-3f);
    EXPECT_NEAR(bar[2].x, 88 * c.scale, 1e-3f);
    EXPECT_NEAR(bar[2].y, 304 * c.scale, 1e-3f);
    const auto btn = f.Get<RectTransform>("HUD/Btn").worldCorners();
    // Pinned to the upper right, so it is measured back from the screen's edge: at 2340 wide and
    // 1.5 the right side is at 2310 and the left, 20 + 100 units in, at 2160.
    EXPECT_NEAR(btn[2].x, c.screen.x - 20 * c.scale, 1e-2f);
    EXPECT_NEAR(btn[2].y, c.screen.y - 20 * c.scale, 1e-2f);
    EXPECT_NEAR(btn[0].x, c.screen.x - 120 * c.scale, 1e-2f);
    // The scale sits on the canvas's own node, from where the children inherit it.
    EXPECT_NEAR(f.Node("HUD").localScale().x, c.scale, 1e-5f);
}

constexpr const char* kPhone = R"("referenceWidth": 1280, "referenceHeight": 720)";

// A reference that is 0 or left out drops out of the minimum: WidthOnly gives 2340 / 1170 = 2
// whatever the height. With both off only scaleFactor remains, 1 unless set.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScale,
    ::testing::Values(
        ScaleCase{"AtTheReference", kPhone, {1280, 720}, 1.0f},
        ScaleCase{"Phone", kPhone, {2340, 1080}, 1.5f},
        ScaleCase{"SmallWindow", kPhone, {1024, 600}, 0.8f},
        ScaleCase{"Portrait", kPhone, {720, 1280}, 0.5625f},
        ScaleCase{"TallerThanWide", kPhone, {1280, 1440}, 1.0f},
        ScaleCase{"TimesTheScaleFactor",
                  R"("scaleFactor": 2, "referenceWidth": 1280, "referenceHeight": 720)",
                  {2340, 1080},
                  3.0f},
        ScaleCase{"WidthOnly", R"("referenceWidth": 1170)", {2340, 1080}, 2.0f},
        ScaleCase{"HeightOnly", R"("referenceHeight": 540)", {1280, 1080}, 2.0f},
        ScaleCase{"OffByDefault", "", {2340, 1080}, 1.0f},
        ScaleCase{"OffAtZero", R"("referenceWidth": 0, "referenceHeight": 0)", {1024, 600}, 1.0f},
        ScaleCase{"OffKeepsTheScaleFactor",
                  R"("scaleFactor": 2, "referenceWidth": 0, "referenceHeight": 0)",
                  {2340, 1080},
                  2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, TheScaleFollowsTheScreenWhenItChanges) {
    test::UiFixture f;
    LoadHud(f, kPhone);
    auto& btn = f.Get<RectTransform>("HUD/Btn");
    // No screen size is set here, so this relies on the fixture starting 1280 pixels wide, where
    // the scale is 1.
    EXPECT_NEAR(btn.worldCorners()[0].x, 1280 - 120, 1e-3f);
    Canvas::SetScreenSize(2340, 1080);  // a resize, as the windowed driver reports it
    EXPECT_NEAR(f.Get<Canvas>("HUD").effectiveScaleFactor(), 1.5f, 1e-6f);
    // The scale and the corners are already right before another frame runs; 120 units are now 180
    // pixels. The node's own transform is checked only after a frame.
    EXPECT_NEAR(btn.worldCorners()[0].x, 2340 - 180, 1e-3f);
    f.Frames(1);
    EXPECT_NEAR(f.Node("HUD").localScale().y, 1.5f, 1e-6f);
    // The canvas node sits at the middle of the screen, 2340 / 2.
    EXPECT_NEAR(f.Node("HUD").position().x, 1170, 1e-3f);
}

// The button is 100 x 40 units pinned 20 in from the top-right: on a 2340 x 1080 phone that is
// 150 x 60 pixels, 30 in. Presses are screen pixels and land where it is drawn.
TEST(Canvas, PressesLandOnAScaledButtonWhereItIsDrawn) {
    test::UiFixture f;
    Canvas::SetScreenSize(2340, 1080);
    LoadHud(f, kPhone);
    int clicks = 0;
    f.Get<Button>("HUD/Btn").onClick.AddListener([&] { ++clicks; });
    auto& rec = f.Get<HookRecorder>("HUD/Btn");
    // Margin 30 plus half of 150 x 60 gives (2235, 1020).
    const Vec2 centre{2340 - 30 - 75, 1080 - 30 - 30};
    f.Click(centre);
    EXPECT_EQ(clicks, 1) << "the pointer at the drawn centre";
    f.Send([&](Input& in) {
        in.TouchDown(1, centre);
        in.TouchUp(1, centre);
    });
    EXPECT_EQ(clicks, 2) << "a tap at the drawn centre";
    // Inside the drawn edges, though outside where the unscaled button would be.
    f.Click({2340 - 179, 1080 - 89});
    // The button is drawn over x 2160..2310 and y 990..1050, so (2161, 991) is one pixel inside
    // its lower-left corner. Unscaled it would begin at x 2220 and y 1020.
    EXPECT_EQ(clicks, 3);
    // Just past the drawn edges: nothing.
    for (Vec2 miss : {Vec2{2340 - 181, 1080 - 60}, Vec2{2340 - 100, 1080 - 91},
                      Vec2{2340 - 29, 1080 - 60}, Vec2{2340 - 100, 1080 - 29}})
        f.Click(miss);
    EXPECT_EQ(clicks, 3);
    // Two clicks and one tap. The four misses, each one pixel outside a different edge, must not
    // even reach the node as presses.
    EXPECT_EQ(rec.pressCount, 3);
}

TEST(Canvas, BadReferenceSizesAreLoadErrorsNamingTheField) {
    struct Case {
        const char* fields;
        const char* field;
        const char* mentions;
    };
    for (const Case& c : {
             Case{R"("referenceWidth": -1280, "referenceHeight": 720)", "referenceWidth",
                  "must be 0 (off) or a screen size of 1..1e+06 pixels, not -1280"},
             Case{R"("referenceWidth": 1280, "referenceHeight": -720)", "referenceHeight",
                  "not -720"},
             Case{R"("referenceHeight": 0.5)", "referenceHeight", "not 0.5"},
             Case{R"("referenceWidth": 2e6)", "referenceWidth", "not 2e+06"},
             // Past the default bound the reader refuses it before the canvas sees an infinity.
             Case{R"("referenceWidth": 1e39)", "referenceWidth", "outside -1000000000..1000000000"},
         }) {
        SCOPED_TRACE(c.fields);
        // A new fixture for each case, so a load that broke off leaves nothing behind for the
        // next.
        test::UiFixture f;
        try {
            LoadHud(f, c.fields);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // The path leads to the field itself: the HUD is object 0 and the Canvas its component
            // 0.
            EXPECT_EQ(e.jsonPath(), std::string("/objects/0/components/0/") + c.field);
            // The texts depend on how numbers are printed: six significant digits turn 2000000
            // into 2e+06, while -1280 stays as written.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace aloft
