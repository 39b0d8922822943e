/*
 * Creates the node tree of the Controls screen and keeps handles to the parts that change later.
 * Small helpers add one component each, and Build() combines them in local lambdas for labels,
 * buttons and bars, placed in pixels from the panel's top-left corner. Button and slider listeners
 * call the screen's own methods, while the texts left empty, the bars and the curve's dots get
 * their content from the Show functions and onFrame(). Positions are fixed numbers, so moving one
 * row means checking its neighbours.
 */
#include <functional>
#include <string>

#include "game/ControlsScreen.h"
#include "platform/core/Color.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

// The Controls screen's rectangles, laid out at 1280 x 720 (the panel 1000 x 640 in the middle).

namespace aloft {

namespace {

constexpr float kPanelW = 1000.0f, kPanelH = 640.0f;
// An odd count puts a dot exactly at input 0. ShowCurve() takes the count from curve_, so it can
// be changed here alone.
constexpr int kCurvePoints = 41;
// 41 dots across 150 pixels stand 3.75 apart; being 4 wide, they join into a line where the curve
// is flat.
constexpr float kCurveSize = 150.0f;

const Color kPanelColor{0.08f, 0.1f, 0.12f, 1.0f};  // opaque: the HUD would show through
const Color kButtonColor{0.2f, 0.45f, 0.7f, 0.95f};
const Color kTrackColor{0.2f, 0.22f, 0.25f, 1.0f};
const Color kFillColor{0.95f, 0.6f, 0.2f, 1.0f};
const Color kDimText{0.75f, 0.78f, 0.8f, 1.0f};

// A rectangle placed from its parent's top-left corner, y downwards, as a layout is drawn.
RectTransform& Place(SceneNode& node, float x, float y, float w, float h) {
    RectTransform& r = node.AddComponent<RectTransform>();
    // Both anchors and the pivot sit on one corner, so the size delta is the full size and the
    // position is that of the rectangle's own top-left corner.
    r.SetAnchorMin({0.0f, 1.0f});
    r.SetAnchorMax({0.0f, 1.0f});
    r.SetPivot({0.0f, 1.0f});
    // UI coordinates run upwards, so y = 60 becomes -60: 60 pixels below the parent's top edge.
    r.SetAnchoredPosition({x, -y});
    r.SetSizeDelta({w, h});
    return r;
}

// Fills its parent, then the anchors are moved along x (a bar) or to a point (a dot).
RectTransform& Fill(SceneNode& node) {
    RectTransform& r = node.AddComponent<RectTransform>();
    r.SetAnchorMin({0.0f, 0.0f});
    r.SetAnchorMax({1.0f, 1.0f});
    // With the anchors on opposite corners the size delta is added to the parent's size; zero
    // means an exact fit.
    r.SetSizeDelta({0.0f, 0.0f});
    return r;
}

Image& Paint(SceneNode& node, Color c, bool takesPointer) {
    Image& image = node.AddComponent<Image>();
    image.color = c;
    // Must be false for anything lying over a control, such as the fill of a slider, or it would
    // take the press meant for what is beneath.
    image.raycastTarget = takesPointer;
    return image;
}

Text& Write(SceneNode& node, const std::string& text, int size, Text::Alignment align,
            Color c = Color::White()) {
    Text& t = node.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = align;
    t.color = c;
    // Texts cover the whole of their button, so they must let the pointer through to it.
    t.raycastTarget = false;
    return t;
}

}  // namespace

void ControlsScreen::Build() {
    Scene& s = scene();
    SceneNode& panel = s.CreateNode("ControlsPanel", &node());
    RectTransform& pr = panel.AddComponent<RectTransform>();
    pr.SetAnchorMin({0.5f, 0.5f});
    pr.SetAnchorMax({0.5f, 0.5f});
    pr.SetPivot({0.5f, 0.5f});
    pr.SetSizeDelta({kPanelW, kPanelH});
    Paint(panel, kPanelColor, true);  // takes the pointer: nothing behind it is pressed
    panel_ = &panel;

    // Returns the Text so that a caller can keep a handle to it; fixed captions ignore the result.
    auto label = [&](const std::string& name, const std::string& text, float x, float y, float w,
                     float h, int size, Text::Alignment align = Text::Alignment::MiddleLeft,
                     Color color = Color::White()) -> Text& {
        SceneNode& n = s.CreateNode(name, &panel);
        Place(n, x, y, w, h);
        return Write(n, text, size, align, color);
    };
    auto button = [&](const std::string& name, const std::string& text, float x, float y, float w,
                      float h, std::function<void()> onClick) -> SceneNode& {
        SceneNode& n = s.CreateNode(name, &panel);
        Place(n, x, y, w, h);
        Paint(n, kButtonColor, true);
        // The listeners passed in capture `this`, so the component has to live as long as its
        // buttons.
        n.AddComponent<Button>().onClick.AddListener(std::move(onClick));
        // The `text` lambda below finds this child by the name "Label" and uses the result
        // unchecked; both names must change together.
        SceneNode& l = s.CreateNode("Label", &n);
        Fill(l);
        Write(l, text, 16, Text::Alignment::MiddleCenter);
        return n;
    };
    // A track with a bar growing from its middle; returns the bar.
    auto bar = [&](const std::string& name, float x, float y, float w, float h) -> RectTransform& {
        SceneNode& track = s.CreateNode(name, &panel);
        Place(track, x, y, w, h);
        Paint(track, kTrackColor, false);
        SceneNode& mid = s.CreateNode("Middle", &track);
        RectTransform& mr = Fill(mid);
        mr.SetAnchorsAlong(0, 0.5f, 0.5f);
        // The x anchors meet in the middle, so the width is just these 2 pixels, while the height
        // still follows the track.
        mr.SetSizeDelta({2.0f, 0.0f});
        Paint(mid, kDimText, false);
        SceneNode& fill = s.CreateNode("Fill", &track);
        RectTransform& fr = Fill(fill);
        // Zero width until ShowBar() moves the two anchors apart.
        fr.SetAnchorsAlong(0, 0.5f, 0.5f);
        Paint(fill, kFillColor, false);
        return fr;
    };
    auto text = [](SceneNode& n) { return n.FindChild("Label")->GetComponent<Text>(); };

    label("Title", "Controls", 20, 12, 300, 36, 24);
    button("Close", "Close", kPanelW - 140, 12, 120, 40, [this] { Close(); });
    button("Previous", "<", 20, 60, 44, 40, [this] { ChooseNext(-1); });
    // Left empty here; ShowDevice() writes the device's name on the first frame after opening.
    deviceText_ = &label("Device", "", 72, 60, 420, 40, 18, Text::Alignment::MiddleCenter);
    button("Next", ">", 500, 60, 44, 40, [this] { ChooseNext(+1); });
    statusText_ = &label("Status", "", 560, 60, 300, 40, 14, Text::Alignment::MiddleLeft, kDimText);

    label("AxesTitle", "Axes", 20, 112, 200, 24, 16, Text::Alignment::MiddleLeft, kDimText);
    for (int i = 0; i < kAxisRows; ++i) {
        // Rows are 36 apart: the eighth starts at 392 and ends at 420, above the Calibrate button
        // at 446. More rows would run into it.
        const float y = 140.0f + 36.0f * static_cast<float>(i);
        const std::string n = std::to_string(i + 1);
        label("AxisName" + n, n, 20, y, 36, 28, 16, Text::Alignment::MiddleCenter);
        axes_[static_cast<size_t>(i)].fill = &bar("AxisBar" + n, 60, y, 260, 28);
        axes_[static_cast<size_t>(i)].value = &label("AxisValue" + n, "", 326, y, 70, 28, 14);
    }
    SceneNode& calibrate =
        button("Calibrate", "Calibrate", 20, 446, 180, 44, [this] { Calibrate(); });
    // Kept because Calibrate() renames the button to Next, Done and back as the steps go on.
    calibrateLabel_ = text(calibrate);
    button("Mode1", "Mode 1", 212, 446, 90, 44, [this] { ApplyPreset(1); });
    button("Mode2", "Mode 2", 310, 446, 90, 44, [this] { ApplyPreset(2); });
    // This first hint stays until a calibration starts and is not put back afterwards: the last
    // instruction or result remains instead.
    stepText_ = &label("Step", "Calibrate: centre the sticks, then move each to its limits.", 20,
                       500, 400, 60, 14, Text::Alignment::UpperLeft, kDimText);
    label("Presets",
          "Mode 2: throttle and rudder on the left stick.\n"
          "Mode 1: elevator and rudder on the left.",
          20, 566, 400, 50, 14, Text::Alignment::UpperLeft, kDimText);

    // One string serves as the heading of all four columns, its spaces lining the words up with x
    // = 440, 598, 706 and 824. Check it by eye after moving a column or changing the font size.
    label("ChannelsTitle", "Channel            Axis           Direction       Out", 440, 112, 540,
          24, 16, Text::Alignment::MiddleLeft, kDimText);
    for (int ch = 1; ch <= JoystickProfile::kChannels; ++ch) {
        // Rows are 46 apart: the sixth starts at 370 and ends at 410, just above the editor's
        // title at 424.
        const float y = 140.0f + 46.0f * static_cast<float>(ch - 1);
        const std::string n = std::to_string(ch);
        ChannelRow& row = channels_[static_cast<size_t>(ch - 1)];
        // `ch` is captured by value, since the loop variable is gone by the time a button is
        // pressed.
        SceneNode& name = button("Channel" + n, kChannelNames[ch - 1], 440, y, 150, 40,
                                 [this, ch] { SelectChannel(ch); });
        // The button's own background, which ShowEditor() recolours to mark the selected channel.
        row.nameBack = name.GetComponent<Image>();
        row.axis = text(button("Axis" + n, "", 598, y, 100, 40, [this, ch] { PickAxis(ch); }));
        row.reverse =
            text(button("Reverse" + n, "", 706, y, 110, 40, [this, ch] { ToggleReverse(ch); }));
        // 6 pixels down centres the 28 high bar on the 40 high buttons of its row.
        row.fill = &bar("Out" + n, 824, y + 6, 156, 28);
    }

    editorTitle_ = &label("EditorTitle", "", 440, 424, 360, 28, 18);
    // The index i ties together kShapes, shapes_ and the `which` of SetShape(), so all of them
    // must keep the order trim, dead band, expo, rate.
    for (int i = 0; i < 4; ++i) {
        const float y = 460.0f + 42.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        label(std::string("ShapeName") + n, kShapes[i].name, 440, y, 90, 36, 16);
        SceneNode& track = s.CreateNode(std::string("Shape") + n, &panel);
        Place(track, 534, y, 200, 36);
        // The track takes the pointer for dragging; the fill on top of it does not.
        Paint(track, kTrackColor, true);
        SceneNode& fill = s.CreateNode("Fill", &track);
        Fill(fill);
        Paint(fill, kButtonColor, false);
        Slider& slider = track.AddComponent<Slider>();
        // The ends come from kShapes, which uses the profile's own limits for trim, dead band and
        // the lowest rate.
        slider.minValue = kShapes[i].min;
        slider.maxValue = kShapes[i].max;
        slider.fillRect = fill.GetComponent<RectTransform>();
        slider.onValueChanged.AddListener([this, i](float v) { SetShape(i, v); });
        shapes_[static_cast<size_t>(i)].slider = &slider;
        shapes_[static_cast<size_t>(i)].value =
            &label(std::string("ShapeValue") + n, "", 740, y, 70, 36, 14);
    }
    // The curve: output up, input across, both -1..1.
    SceneNode& box = s.CreateNode("Curve", &panel);
    // x is 1000 - 20 - 150 = 830, so the box ends at 980, level with the right edge of the Out
    // bars (824 + 156).
    Place(box, kPanelW - 20 - kCurveSize, 460, kCurveSize, kCurveSize);
    Paint(box, kTrackColor, false);
    for (int axis = 0; axis < 2; ++axis) {
        SceneNode& line = s.CreateNode(axis == 0 ? "Across" : "Up", &box);
        RectTransform& r = Fill(line);
        r.SetAnchorsAlong(axis, 0.5f, 0.5f);
        r.SetSizeDelta(axis == 0 ? Vec2{0.0f, 1.0f} : Vec2{1.0f, 0.0f});
        Paint(line, Color{0.4f, 0.42f, 0.45f, 1.0f}, false);
    }
    for (int i = 0; i < kCurvePoints; ++i) {
        SceneNode& dot = s.CreateNode("Point" + std::to_string(i), &box);
        RectTransform& r = dot.AddComponent<RectTransform>();
        r.SetSizeDelta({4.0f, 4.0f});
        Paint(dot, Color::White(), false);
        // ShowCurve() works out a dot's input from its index, so the order matters. Entries are
        // appended and never cleared here: Build() must run once only, or the dots of two panels
        // would share one curve.
        curve_.emplace_back(&r);
    }
    SceneNode& marker = s.CreateNode("Live", &box);
    RectTransform& mr = marker.AddComponent<RectTransform>();
    mr.SetSizeDelta({10.0f, 10.0f});
    Paint(marker, kFillColor, false);
    curveMarker_ = &mr;

    // isOpen() reads this flag, so the screen starts closed, and Open(), which returns at once on
    // an active panel, can do its work.
    panel.SetActive(false);
}

}  // namespace aloft
