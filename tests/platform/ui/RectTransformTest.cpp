#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/scene/SerializeContext.h"
#include "platform/scene/TypeInfo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

// Corners run clockwise from the lower left: lower left, upper left, upper right, lower right. lo
// and hi describe an unrotated rectangle.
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

// Size and offset are in canvas units and are multiplied by scaleFactor, while the expected
// corners are pixels. The rect text is pasted after a comma, so it must hold at least one field.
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

// In "centred", the screen centre (640, 360) plus (10, 20) is (650, 380), and half of 100 x 50 on
// each side gives 600..700 by 355..405. For a stretched axis sizeDelta is added to the anchored
// span: in "high-DPI stretch" the canvas is 1280 / 2 = 640 units wide, less 20 is 620, or 1240
// pixels, hence 20..1260.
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
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "high-DPI canvas" becomes "high_DPI_canvas". The cast is needed because isalnum
        // is undefined for negative char values.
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
    // Index 0 remains the rectangle's own lower-left corner although it now lies at the lower
    // right on screen: (640 + 25, 360 - 50). The turned rectangle covers 615..665 by 310..410.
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
    // Half of 20 pixels above the centre at y = 560 puts the edge at 570, between the two probes.
    EXPECT_TRUE(corner.Contains({640, 569}));  // 10 x 10 units are 20 x 20 pixels
    EXPECT_FALSE(corner.Contains({640, 571}));

    auto& fill = f.Get<RectTransform>("HUD/Panel/Fill");
    // rectSize is in the rectangle's own units, without the parent's scale of 2: half of the width
    // 200 and the whole height 100.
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

// A panel 20 in from the screen's edges with a slider (a 200 x 20 track whose fill and handle
// follow its value) and a label; a menu, hidden, with one item.
const char* const kKeptLayout = R"(
  {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}],
   "children": [
    {"name": "S", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [200, 20]},
       {"type": "Image"},
       {"type": "Slider", "value": 0.5, "fillRect": "HUD/Panel/S/Fill", "handleRect": "HUD/Panel/S/Handle"}],
     "children": [
       {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]},
       {"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [10, 0]}, {"type": "Image"}]}]},
    {"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [300, 30]},
       {"type": "Text", "text": "12"}]}]},
  {"name": "Menu", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [400, 300]}],
   "children": [{"name": "Item", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]}]}]})";

// Every active rectangle's node position, anchored position and size as the last layout left
// them (the end of a frame lays out the active ones; a hidden one waits until it is asked).
struct Placed {
    std::string path;
    Vec3 local;
    Vec2 anchoredPosition, size;
};
std::vector<Placed> PlacedNow(Scene& scene) {
    std::vector<Placed> out;
    std::vector<RectTransform*> rects;
    scene.ForEachNode([&](SceneNode& n) {
        if (auto* r = n.GetComponent<RectTransform>(); r && n.activeInHierarchy()) {
            out.push_back({n.Path(), n.localPosition(), r->anchoredPosition(), {}});
            rects.push_back(r);
        }
    });
    // Sizes only after every position is read: asking for one may lay a stale one out.
    for (size_t i = 0; i < rects.size(); ++i) out[i].size = rects[i]->rectSize();
    return out;
}

// The same worked out afresh, nothing kept.
std::vector<Placed> PlacedAfresh(Scene& scene) {
    RectTransform::InvalidateAll();
    scene.ForEachNode([](SceneNode& n) {
        if (auto* r = n.GetComponent<RectTransform>()) r->Layout();
    });
    return PlacedNow(scene);
}

void ExpectSame(const std::vector<Placed>& kept, const std::vector<Placed>& fresh,
                const std::string& what) {
    ASSERT_EQ(kept.size(), fresh.size()) << what;
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].local, fresh[i].local) << what << ": " << kept[i].path;
        EXPECT_EQ(kept[i].anchoredPosition, fresh[i].anchoredPosition)
            << what << ": " << kept[i].path;
        EXPECT_EQ(kept[i].size, fresh[i].size) << what << ": " << kept[i].path;
    }
}

// A field set as a timeline "set" or a scene file sets it: through the reflection layer.
void SetThroughReflection(Component& c, const std::string& field, const Json& value) {
    const FieldInfo* f = c.typeInfo()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    LoadContext ctx("test.json", &c.scene(), &c.scene().assets());
    f->load(c.typeInfo()->toOwner(&c), value, ctx);
}

TEST(RectTransform, AFrameInWhichNothingChangedLaysNothingOut) {
    test::UiFixture f;
    f.LoadUi(kKeptLayout);
    f.Frames(2);
    const uint64_t before = RectTransform::layoutsWorkedOut();
    // What moves on a HUD every frame without touching a rectangle's layout: a turning needle, a
    // fill, a number, a value set to what it holds, a pin put where it already is; and objects
    // made and shown elsewhere in the scene.
    for (int i = 0; i < 5; ++i) {
        f.Node("HUD/Panel/S/Handle").SetLocalEulerAngles({0, 0, 10.0f * static_cast<float>(i)});
        f.Get<Text>("HUD/Panel/Label").text = std::to_string(i);
        f.Get<Slider>("HUD/Panel/S").SetValue(0.5f);
        auto& label = f.Get<RectTransform>("HUD/Panel/Label");
        label.SetWorldPosition(label.worldPosition());
        f.scene().CreateNode("Spawned").AddComponent<UiTestProbe>();
        f.Frames(1);
    }
    EXPECT_EQ(RectTransform::layoutsWorkedOut(), before);
    // The kept layout is the one a fresh layout gives.
    const auto kept = PlacedNow(f.scene());
    ExpectSame(kept, PlacedAfresh(f.scene()), "quiet frames");
}

struct ChangeCase {
    const char* what;
    std::function<void(test::UiFixture&)> change;
    const char* path;  // a rectangle the change moves, and where its pivot must then be
    Vec2 pivotAt;
};

class KeptLayout : public ::testing::TestWithParam<ChangeCase> {};

// After each change, the frame's end leaves every rectangle where a layout from scratch puts it.
TEST_P(KeptLayout, IsRedoneAfterAChangeAsAFreshLayoutWouldBe) {
    const ChangeCase& c = GetParam();
    test::UiFixture f;
    f.LoadUi(kKeptLayout);
    f.Frames(2);
    c.change(f);
    f.Frames(1);
    const Vec3 at = f.Node(c.path).position();
    const auto kept = PlacedNow(f.scene());
    EXPECT_NEAR(at.x, c.pivotAt.x, 1e-3f) << c.what;
    EXPECT_NEAR(at.y, c.pivotAt.y, 1e-3f) << c.what;
    ExpectSame(kept, PlacedAfresh(f.scene()), c.what);
}

// Worked on the 1280 x 720 screen: the panel spans 20..1260 x 20..700; the slider's track
// 30..230 x 30..50, so a handle at value v has its pivot at (30 + 200 v, 40) and the fill is
// 200 v wide; the label's top edge is at 700, its pivot at x 640.
INSTANTIATE_TEST_SUITE_P(
    Paths, KeptLayout,
    ::testing::Values(
        ChangeCase{"a slider's value from code",
                   [](test::UiFixture& f) { f.Get<Slider>("HUD/Panel/S").SetValue(0.25f); },
                   "HUD/Panel/S/Handle",
                   {80, 40}},
        ChangeCase{"a slider's value as a timeline sets it",
                   [](test::UiFixture& f) {
                       SetThroughReflection(f.Get<Slider>("HUD/Panel/S"), "value", 1.0);
                   },
                   "HUD/Panel/S/Handle",
                   {230, 40}},
        ChangeCase{"a rectangle's field as a timeline sets it",
                   [](test::UiFixture& f) {
                       SetThroughReflection(f.Get<RectTransform>("HUD/Panel"), "sizeDelta",
                                            Json::array({-100, -40}));
                   },
                   // The panel now 50..1230: the track from 60, the handle at its middle.
                   "HUD/Panel/S/Handle",
                   {160, 40}},
        ChangeCase{"a rectangle's field from code",
                   [](test::UiFixture& f) {
                       f.Get<RectTransform>("HUD/Panel/Label").SetAnchoredPosition({0, -50});
                   },
                   "HUD/Panel/Label",
                   {640, 650}},
        ChangeCase{"the screen size",
                   [](test::UiFixture&) { Canvas::SetScreenSize(800, 600); },
                   "HUD/Panel/Label",
                   {400, 580}},
        ChangeCase{"the canvas's scale factor",
                   [](test::UiFixture& f) { f.Get<Canvas>("HUD").scaleFactor = 2.0f; },
                   // 640 x 360 units: the panel 20..620 x 20..340 units, the top edge at 340,
                   // 680 pixels; the pivot at the screen's centre.
                   "HUD/Panel/Label",
                   {640, 680}},
        ChangeCase{"the canvas's node moved by code (a world shift)",
                   [](test::UiFixture& f) {
                       SceneNode& hud = f.Node("HUD");
                       hud.SetPosition(hud.position() - Vec3{1000, 0, 5000});
                   },
                   "HUD/Panel/Label",
                   {640, 700}},
        ChangeCase{"a rectangle's node moved by code",
                   [](test::UiFixture& f) {
                       f.Node("HUD/Panel/Label").SetPosition({100, 200, 0});
                   },
                   "HUD/Panel/Label",
                   {100, 200}},
        ChangeCase{"a hidden rectangle changed, then shown",
                   [](test::UiFixture& f) {
                       f.Get<RectTransform>("HUD/Menu").SetSizeDelta({600, 400});
                       f.Frames(1);
                       f.Node("HUD/Menu").SetActive(true);
                   },
                   // The item's pivot is the menu's top edge: 360 + 200.
                   "HUD/Menu/Item",
                   {640, 560}},
        ChangeCase{"a rectangle hidden, changed, then shown again",
                   [](test::UiFixture& f) {
                       f.Node("HUD/Panel/Label").SetActive(false);
                       f.Frames(1);
                       f.Get<RectTransform>("HUD/Panel/Label").SetAnchoredPosition({0, -50});
                       f.Frames(1);
                       f.Node("HUD/Panel/Label").SetActive(true);
                   },
                   "HUD/Panel/Label",
                   {640, 650}},
        ChangeCase{"a rectangle moved under another parent",
                   [](test::UiFixture& f) {
                       f.Node("HUD/Panel/Label").SetParent(&f.Node("HUD/Panel/S"), false);
                   },
                   // The label's top edge on the slider's top edge (50), its pivot at x 130.
                   "HUD/Panel/S/Label",
                   {130, 50}},
        ChangeCase{"a rectangle added at run time",
                   [](test::UiFixture& f) {
                       SceneNode& n = f.scene().CreateNode("New", &f.Node("HUD/Panel"));
                       auto& r = n.AddComponent<RectTransform>();
                       r.SetAnchorMin({1, 1});
                       r.SetAnchorMax({1, 1});
                   },
                   "HUD/Panel/New",
                   {1260, 700}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
        return "Case" + std::to_string(info.index);
    });

}  // namespace
}  // namespace aloft
