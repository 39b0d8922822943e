#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

void ExpectCorners(std::array<Vec2, 4> c, Vec2 lo, Vec2 hi, const std::string& what) {
    const Vec2 want[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[size_t(i)].x, want[i].x, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(c[size_t(i)].y, want[i].y, 1e-3f) << what << " corner " << i;
    }
}

struct LayoutCase {
    const char* name;
    const char* rect;  // RectTransform fields
    float scaleFactor;
    Vec2 lo, hi;  // expected world corners on a 1280 x 720 screen
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, AnchorsPivotAndSizeGiveWorldCornersInPixels) {
    const LayoutCase& c = GetParam();
    test::UiFixture f;
    f.LoadText(
        std::string(
            R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas", "scaleFactor": )") +
        std::to_string(c.scaleFactor) +
        R"(}], "children": [{"name": "R", "components": [{"type": "RectTransform", )" + c.rect +
        "}]}]}]}");
    f.Start();
    ExpectCorners(f.Get<RectTransform>("HUD/R").worldCorners(), c.lo, c.hi, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        LayoutCase{"centred",
                   R"("sizeDelta": [100, 50], "anchoredPosition": [10, 20])",
                   1,
                   {600, 355},
                   {700, 405}},
        LayoutCase{"stretched with margins",
                   R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20])",
                   1,
                   {10, 10},
                   {1270, 710}},
        LayoutCase{
            "bottom-left",
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [5, 5], "sizeDelta": [100, 40])",
            1,
            {5, 5},
            {105, 45}},
        LayoutCase{
            "top-right",
            R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10], "sizeDelta": [200, 100])",
            1,
            {1070, 610},
            {1270, 710}},
        LayoutCase{
            "stretched across the bottom",
            R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 30])",
            1,
            {0, 0},
            {1280, 30}},
        LayoutCase{
            "high-DPI canvas",
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [100, 50])",
            2,
            {20, 20},
            {220, 120}},
        LayoutCase{"high-DPI stretch",
                   R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0])",
                   2,
                   {20, 0},
                   {1260, 720}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RectTransform, RotationTurnsCornersAndContainsAboutThePivot) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "R", "rotation": [0, 0, 90],
                 "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}]})");
    auto& r = f.Get<RectTransform>("HUD/R");
    EXPECT_NEAR(r.worldRotation(), 90.0f, 1e-4f);
    // Counter-clockwise: the lower-left corner (-50, -25) turns to (25, -50).
    auto c = r.worldCorners();
    EXPECT_NEAR(c[0].x, 665.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 310.0f, 1e-3f);
    EXPECT_TRUE(r.Contains({640, 405}));        // 45 up: inside the turned long side
    EXPECT_FALSE(r.Contains({685, 360}));       // 45 right: outside the turned short side
    EXPECT_TRUE(r.Contains({664.9f, 409.9f}));  // just inside the turned corner
    EXPECT_FALSE(r.Contains({665.1f, 410.1f}));
}

TEST(RectTransform, NestedRectanglesCarryParentRotationScaleAndSize) {
    test::UiFixture f;
    f.LoadUi(R"({"name": "Panel", "rotation": [0, 0, 90], "scale": [2, 2, 1],
                 "components": [{"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [200, 100]}],
                 "children": [{"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
                               "anchorMax": [1, 1], "sizeDelta": [10, 10]}]},
                              {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                               "anchorMax": [0.5, 1], "pivot": [0, 0], "sizeDelta": [0, 0]}]}]})");
    // The parent's top-right (100, 50) is turned to (-50, 100), scaled by 2, placed at (740, 360).
    auto& corner = f.Get<RectTransform>("HUD/Panel/Corner");
    EXPECT_NEAR(corner.worldPosition().x, 640.0f, 1e-3f);
    EXPECT_NEAR(corner.worldPosition().y, 560.0f, 1e-3f);
    EXPECT_NEAR(corner.worldScale().x, 2.0f, 1e-6f);
    EXPECT_NEAR(corner.worldRotation(), 90.0f, 1e-4f);
    EXPECT_TRUE(corner.Contains({640, 569}));  // 10 x 10 units are 20 x 20 pixels
    EXPECT_FALSE(corner.Contains({640, 571}));

    auto& fill = f.Get<RectTransform>("HUD/Panel/Fill");
    EXPECT_NEAR(fill.rectSize().x, 100.0f, 1e-4f);
    EXPECT_NEAR(fill.rectSize().y, 100.0f, 1e-4f);
}

TEST(RectTransform, LayoutFollowsFieldsAndScreenSizeWhenAsked) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                 "pivot": [0.5, 1], "sizeDelta": [0, 40]}]})");
    auto& bar = f.Get<RectTransform>("HUD/Bar");
    ExpectCorners(bar.worldCorners(), {0, 680}, {1280, 720}, "before");
    bar.SetAnchoredPosition({0, -10});
    Canvas::SetScreenSize(800, 600);
    ExpectCorners(bar.worldCorners(), {0, 550}, {800, 590}, "after");
    // Node poses are brought up to date at the end of each frame, for dumps.
    bar.SetAnchoredPosition({0, -20});
    f.Frames(1);
    EXPECT_NEAR(f.Node("HUD/Bar").position().y, 580.0f, 1e-3f);
}

TEST(RectTransform, CodeThatMovesTheNodeIsKeptByTheNextLayout) {
    test::UiFixture f;
    f.LoadUi(
        R"({"name": "Stick", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]}]})");
    auto& stick = f.Get<RectTransform>("HUD/Stick");
    EXPECT_NEAR(stick.worldPosition().y, 360.0f, 1e-4f);
    f.Node("HUD/Stick").SetPosition({640, 400, 0});
    EXPECT_NEAR(stick.worldPosition().y, 400.0f, 1e-4f);
    EXPECT_NEAR(stick.anchoredPosition().y, 40.0f, 1e-4f);
    stick.SetWorldPosition({600, 300});
    EXPECT_NEAR(stick.anchoredPosition().x, -40.0f, 1e-4f);
    EXPECT_NEAR(stick.anchoredPosition().y, -60.0f, 1e-4f);
}

}  // namespace
}  // namespace aloft
