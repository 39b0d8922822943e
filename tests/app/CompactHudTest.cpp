// The compact HUD (templates/flight-hud.json) of the scenes without the phone's sliders: its
// parts, the menu button and each scene's own controls keep apart on desktop and phone screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/SceneFile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace aloft {
namespace {

struct Box {
    Vec2 min, max;
    // Strict comparisons let boxes share an edge: x ranges 0 to 10 and 10 to 20 do not overlap,
    // since 10 < 10 is false.
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Upright bounds of the rectangle's world corners, so the order of the corners does not matter.
Box BoxOf(test::UiFixture& f, const std::string& path) {
    auto corners = f.Get<RectTransform>(path).worldCorners();
    // Starting from a real corner rather than from zero keeps the origin out of the bounds.
    Box b{corners[0], corners[0]};
    for (Vec2 c : corners) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    return b;
}

struct CompactScene {
    const char* file;
    std::vector<std::string> own;  // the scene's own controls on the HUD
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CompactScene; it makes failures name the scene file.
void PrintTo(const CompactScene& s, std::ostream* os) {
    *os << s.file;
}

class CompactHud : public ::testing::TestWithParam<CompactScene> {};

TEST_P(CompactHud, ItsPartsKeepApartOnEveryScreen) {
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {1024, 600}};
    std::vector<std::string> parts = {"HUD/Title",
                                      "HUD/View",
                                      "HUD/FlightPanel/Panel",
                                      "HUD/FlightPanel/Dials/Airspeed",
                                      "HUD/FlightPanel/Dials/WindAngle",
                                      "HUD/Message",
                                      "HUD/Goal",
                                      "HUD/Hint",
                                      "Menu/MenuButton"};
    // A scene may list a control and its label, as with HUD/Winch and HUD/Winch/Label. Every pair
    // is compared, so such a label must lie outside its parent's own rectangle.
    parts.insert(parts.end(), GetParam().own.begin(), GetParam().own.end());
    for (Vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
        test::UiFixture f;
        // Set before the scene loads, so that its layout is worked out for this screen; each
        // screen gets a new fixture and a fresh load.
        Canvas::SetScreenSize(screen.x, screen.y);
        LoadSceneFile(f.NewScene(),
                      std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + GetParam().file);
        f.Start();
        f.Frames(2);
        for (size_t i = 0; i < parts.size(); ++i) {
            const Box a = BoxOf(f, parts[i]);
            EXPECT_GE(a.min.x, 0.0f) << parts[i];
            EXPECT_GE(a.min.y, 0.0f) << parts[i];
            EXPECT_LE(a.max.x, screen.x) << parts[i];
            EXPECT_LE(a.max.y, screen.y) << parts[i];
            // Starting at i + 1 checks each pair once and never a part against itself, which would
            // count as an overlap.
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(a.Overlaps(BoxOf(f, parts[j])))
                    << parts[i] << " overlaps " << parts[j];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CompactHud,
    ::testing::Values(CompactScene{"ridge.json", {}}, CompactScene{"thermals.json", {}},
                      CompactScene{"range.json", {}}, CompactScene{"hangglider.json", {}},
                      CompactScene{"winch.json", {"HUD/Winch", "HUD/Winch/Label"}},
                      CompactScene{"rover.json",
                                   {"HUD/Throttle", "HUD/Throttle/Label", "HUD/Gear"}}),
    [](const ::testing::TestParamInfo<CompactScene>& info) {
        // GoogleTest allows no dot in a parameter's name, so "ridge.json" becomes "ridge". The
        // names must also differ, so two files may not share the part before the dot.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace aloft
