/*
 * Handles the joystick set-up screen: button handlers change the chosen device's profile, and a
 * per-frame pass shows the live values. The handlers reach that profile through Profile(), write
 * into it and call Save(), which stores it and redraws the table and editor. onFrame() moves the
 * bars and the curve marker, and when the joystick set's generation differs from shownGeneration_
 * it first ends a running calibration or axis pick. Between presses the state lives in step_,
 * picking_ and selected_. Build() has to run before the rest has anything to show.
 */
#include "game/ControlsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "game/GameMan.h"
#include "platform/core/Color.h"
#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

// Same value as the button colour in ControlsScreenLayout.cpp. ShowEditor() repaints the channel
// name buttons with it, so changing only one of the two makes those buttons differ from the
// others.
const Color kButtonColor{0.2f, 0.45f, 0.7f, 0.95f};
const Color kPickedButtonColor{0.25f, 0.6f, 0.35f, 0.95f};

// Returns a reference so one switch serves both reading and writing. The order must match kShapes;
// any index outside 0..2 lands on the rate, so callers check the range first.
float& ShapeField(JoystickProfile::Channel& c, int which) {
    switch (which) {
        case 0:
            return c.trim;
        case 1:
            return c.deadBand;
        case 2:
            return c.expo;
        default:
            return c.rate;
    }
}

// The sign is printed for positive values too: 0.5 gives "+0.50". snprintf cuts off whatever would
// not fit in the buffer.
std::string Signed(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(v));
    return text;
}

// From the centre of its track: -1 fills the left half, +1 the right.
void ShowBar(RectTransform* fill, float v) {
    if (!fill) return;
    // Maps -1..1 onto the track's 0..1: v = -0.5 gives 0.25, so the bar spans 0.25 to 0.5; v = 0.5
    // gives 0.75 and spans 0.5 to 0.75. The min and max below keep the left anchor from passing
    // the right one.
    const float at = 0.5f + 0.5f * std::clamp(v, -1.0f, 1.0f);
    fill->SetAnchorsAlong(0, std::min(0.5f, at), std::max(0.5f, at));
}

}  // namespace

void ControlsScreen::onStart() {
    Build();
}

// Before Build() has made the panel the handle is null, which counts as closed.
bool ControlsScreen::isOpen() const {
    const SceneNode* p = panel_.get();
    return p && p->activeSelf();
}

void ControlsScreen::Open() {
    SceneNode* p = panel_.get();
    // A second Open() must stop here: it would otherwise record the paused scale 0 as the one to
    // put back, and Close() would leave the game stopped.
    if (!p || p->activeSelf()) return;
    pausedFrom_ = scene().time().timeScale;
    if (GameMan* game = node().GetComponentInParent<GameMan>())
        game->SetTimeScale(0);
    else
        scene().time().timeScale = 0.0f;
    p->SetActive(true);
    // Makes the next onFrame() see a different generation and call ShowDevice(), because devices
    // may have come or gone while the screen was closed and onFrame() returned early.
    shownGeneration_ = -1;
    ShowEditor();
}

void ControlsScreen::Close() {
    SceneNode* p = panel_.get();
    if (!p || !p->activeSelf()) return;
    p->SetActive(false);
    picking_ = 0;
    // The empty reason resets the step and the button's label but leaves the instruction text as
    // it stands.
    StopCalibration("");
    const int scale = static_cast<int>(std::lround(pausedFrom_));
    if (GameMan* game = node().GetComponentInParent<GameMan>())
        game->SetTimeScale(scale);
    else
        scene().time().timeScale = pausedFrom_;
}

void ControlsScreen::Toggle() {
    isOpen() ? Close() : Open();
}

// Null when no device is chosen, so callers must check. Otherwise it points into the device's own
// profile: a write takes effect at once, and Save() then makes it last.
JoystickProfile* ControlsScreen::Profile() {
    Joysticks::Device* d = scene().input().joysticks().chosen();
    return d ? &d->profile : nullptr;
}

// Call it after the profile, selected_ and picking_ have their new values, since the redraw reads
// all three.
void ControlsScreen::Save() {
    Joysticks& set = scene().input().joysticks();
    set.Save(set.chosenId());
    ShowEditor();
}

// One button walks Idle, Centre, Limits and back to Idle. Each case does the work that ends its
// own step and then shows the instruction for the next one.
void ControlsScreen::Calibrate() {
    Joysticks::Device* d = scene().input().joysticks().chosen();
    Text* text = stepText_.get();
    Text* label = calibrateLabel_.get();
    if (!d) {
        StopCalibration("");
        return;
    }
    switch (step_) {
        case Step::Idle:
            step_ = Step::Centre;
            if (text)
                text->text =
                    "1. Let go of the sticks (throttle and knobs to the middle),\n"
                    "   then press Next.";
            if (label) label->text = "Next";
            break;
        case Step::Centre:
            // The sweep starts from the readings at this press, which is why the text asks for the
            // sticks to be released first. From here on onFrame() adds the readings of each frame,
            // because step_ is Limits.
            sweep_.Begin(d->raw);
            step_ = Step::Limits;
            if (text)
                text->text =
                    "2. Move every stick and knob to its limits,\n"
                    "   round and round, then press Done.";
            if (label) label->text = "Done";
            break;
        case Step::Limits: {
            // Takes in the readings at the press itself, which may be newer than those the last
            // frame added.
            sweep_.Add(d->raw);
            std::vector<int> unmoved;
            // The present calibration goes in as well, so that axes nobody moved can keep theirs;
            // their indices come back in `unmoved`.
            d->profile.axes = sweep_.Finish(d->profile.axes, &unmoved);
            step_ = Step::Idle;
            std::string kept;
            // Joins the zero-based indices as the numbers the screen shows: 0 and 3 become "1, 4".
            for (int a : unmoved) kept += (kept.empty() ? "" : ", ") + std::to_string(a + 1);
            if (text)
                text->text = unmoved.empty()
                                 ? "Calibrated: centre and ends of every axis."
                                 : "Calibrated. Not moved, kept as before: axis " + kept;
            if (label) label->text = "Calibrate";
            Save();
            break;
        }
    }
}

// Does nothing while idle, so ShowDevice() can call it on every device change without putting a
// "stopped" message over the hint. It does not touch the profile: an abandoned sweep is simply not
// applied.
void ControlsScreen::StopCalibration(const char* why) {
    if (step_ == Step::Idle) return;
    step_ = Step::Idle;
    if (Text* label = calibrateLabel_.get()) label->text = "Calibrate";
    if (Text* text = stepText_.get(); text && *why) text->text = why;
}

// The devices in turn, then none (the phone controls while a joystick stays plugged in).
void ControlsScreen::ChooseNext(int direction) {
    Joysticks& set = scene().input().joysticks();
    const auto& devices = set.devices();
    if (devices.empty()) return;
    const int n = static_cast<int>(devices.size());
    // Position n stands for "none". It is also the starting point when the chosen id matches no
    // device in the list.
    int at = n;
    for (int i = 0; i < n; ++i)
        if (devices[static_cast<size_t>(i)].id == set.chosenId()) at = i;
    // Wraps over n + 1 positions. The added n + 1 is needed because % keeps the sign: with two
    // devices, stepping back from 0 gives -1 % 3 = -1, then 2, which is "none".
    at = ((at + (direction < 0 ? -1 : 1)) % (n + 1) + n + 1) % (n + 1);
    set.Choose(at < n ? devices[static_cast<size_t>(at)].id : -1);
}

void ControlsScreen::ApplyPreset(int mode) {
    if (JoystickProfile* p = Profile()) {
        p->ApplyPreset(mode);
        Save();
    }
}

void ControlsScreen::SelectChannel(int channel) {
    // selected_ - 1 indexes the channels and their names without further checks, so selected_ must
    // stay within 1..kChannels.
    selected_ = std::clamp(channel, 1, JoystickProfile::kChannels);
    ShowEditor();
}

// Pressed once it waits for a stick to move; pressed again before one does, it steps on.
void ControlsScreen::PickAxis(int channel) {
    const Joysticks::Device* d = scene().input().joysticks().chosen();
    if (!d || channel < 1 || channel > JoystickProfile::kChannels) return;
    if (picking_ == channel) {
        // Cleared before CycleAxis() saves and redraws, or the row would still read "Move it".
        picking_ = 0;
        CycleAxis(channel);
        return;
    }
    picking_ = channel;
    // Travel is measured from here and not from zero, so a throttle resting at -1 does not count
    // as moved until it reaches -0.7.
    pickFrom_ = d->raw;
    selected_ = channel;
    ShowEditor();
}

void ControlsScreen::FollowPick(const Joysticks::Device& d) {
    // Snapshot and readings are compared index by index, so they must have the same length.
    if (picking_ == 0 || pickFrom_.size() != d.raw.size()) return;
    int moved = -1;
    // Starts at the threshold and rises with each axis that passes, so the largest travel wins:
    // for 0.35 then 0.6 the second is taken, for 0.6 then 0.35 the first. On a tie the later axis
    // wins.
    float most = kPickTravel;
    for (size_t a = 0; a < d.raw.size(); ++a)
        if (const float travel = std::fabs(d.raw[a] - pickFrom_[a]); travel >= most)
            moved = static_cast<int>(a), most = travel;
    if (moved < 0) return;
    if (JoystickProfile* p = Profile()) p->channels[static_cast<size_t>(picking_ - 1)].axis = moved;
    picking_ = 0;
    Save();
}

void ControlsScreen::CycleAxis(int channel) {
    JoystickProfile* p = Profile();
    const Joysticks::Device* d = scene().input().joysticks().chosen();
    if (!p || channel < 1 || channel > JoystickProfile::kChannels) return;
    int& axis = p->channels[static_cast<size_t>(channel - 1)].axis;
    const int count = static_cast<int>(d->raw.size());
    // With four axes the order is -1, 0, 1, 2, 3, then -1 again. A stored axis beyond what this
    // device has also goes to -1, and so does every press when it reports no axes.
    axis = axis + 1 >= count ? -1 : axis + 1;
    selected_ = channel;
    Save();
}

void ControlsScreen::ToggleReverse(int channel) {
    JoystickProfile* p = Profile();
    if (!p || channel < 1 || channel > JoystickProfile::kChannels) return;
    bool& reverse = p->channels[static_cast<size_t>(channel - 1)].reverse;
    reverse = !reverse;
    // Set before Save(), whose redraw then shows the editor for the channel just changed.
    selected_ = channel;
    Save();
}

void ControlsScreen::SetShape(int which, float value) {
    JoystickProfile* p = Profile();
    // NaN must be refused here: it compares unequal to everything, so the test for a change below
    // could not filter it out.
    if (!p || which < 0 || which > 3 || std::isnan(value)) return;
    JoystickProfile::Channel& c = p->channels[static_cast<size_t>(selected_ - 1)];
    const float old = ShapeField(c, which);
    ShapeField(c, which) = value;
    c.Clamp();
    // Compared after clamping, so dragging on past a limit already reached does not save again on
    // every move.
    if (ShapeField(c, which) != old) Save();
}

void ControlsScreen::onFrame() {
    if (!isOpen()) return;
    Joysticks& set = scene().input().joysticks();
    // Comes before the sweep and the pick below, so that neither takes readings from a device it
    // did not begin on.
    if (set.generation() != shownGeneration_) ShowDevice();
    const Joysticks::Device* d = set.chosen();
    if (d && step_ == Step::Limits) sweep_.Add(d->raw);
    if (d) FollowPick(*d);
    for (int i = 0; i < kAxisRows; ++i) {
        const AxisRow& row = axes_[static_cast<size_t>(i)];
        // Rows beyond the device's axes show an empty bar and no number.
        const bool has = d && i < static_cast<int>(d->raw.size());
        // While calibrating, what the device reports; otherwise what the calibration makes of it.
        const float v = !has ? 0.0f
                        : step_ != Step::Idle
                            ? d->raw[static_cast<size_t>(i)]
                            : d->profile.Calibration(i).Apply(d->raw[static_cast<size_t>(i)]);
        ShowBar(row.fill.get(), v);
        if (Text* t = row.value.get()) t->text = has ? Signed(v) : "";
    }
    for (int n = 1; n <= JoystickProfile::kChannels; ++n)
        ShowBar(channels_[static_cast<size_t>(n - 1)].fill.get(), set.ChannelValue(n));
    // The live point on the curve: the selected channel's input and output.
    if (RectTransform* m = curveMarker_.get()) {
        float x = 0.0f, y = 0.0f;
        if (d) {
            const JoystickProfile::Channel& c =
                d->profile.channels[static_cast<size_t>(selected_ - 1)];
            // With no usable axis x stays 0 but still goes through Shape(), so the marker remains
            // on the drawn curve.
            if (c.axis >= 0 && c.axis < static_cast<int>(d->raw.size()))
                x = d->profile.Calibration(c.axis).Apply(d->raw[static_cast<size_t>(c.axis)]);
            y = c.Shape(x);
        }
        // Turns -1..1 into a position in the box: input -1 with output +1 gives (0, 1), the
        // top-left corner. Equal minimum and maximum anchors pin the marker to that point.
        const Vec2 at{0.5f + 0.5f * x, 0.5f + 0.5f * y};
        m->SetAnchorMin(at);
        m->SetAnchorMax(at);
    }
}

void ControlsScreen::ShowDevice() {
    Joysticks& set = scene().input().joysticks();
    shownGeneration_ = set.generation();
    const Joysticks::Device* d = set.chosen();
    const int n = static_cast<int>(set.devices().size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (set.devices()[static_cast<size_t>(i)].id == set.chosenId()) at = i;
    if (Text* t = deviceText_.get())
        t->text = d   ? d->name + "  (" + std::to_string(at + 1) + " of " + std::to_string(n) + ")"
                  : n ? "None: the phone controls"
                      : "No joystick";
    if (Text* t = statusText_.get())
        t->text = d   ? "Flying with it: its channels drive the aircraft."
                  : n ? "The arrows choose a joystick to fly with."
                      : "Plug in a transmitter (USB or a simulator cable) or a joystick.";
    // A sweep, and a pick, belong to the device they began on.
    picking_ = 0;
    StopCalibration("Calibration stopped: the joysticks changed.");
    ShowEditor();
}

// Redraws everything that depends on the profile or the selection. Without a device the table
// shows "-" and the sliders and curve show a default Channel.
void ControlsScreen::ShowEditor() {
    const JoystickProfile* p = Profile();
    for (int n = 1; n <= JoystickProfile::kChannels; ++n) {
        const ChannelRow& row = channels_[static_cast<size_t>(n - 1)];
        const JoystickProfile::Channel* c = p ? &p->channels[static_cast<size_t>(n - 1)] : nullptr;
        if (Image* back = row.nameBack.get())
            back->color = n == selected_ ? kPickedButtonColor : kButtonColor;
        if (Text* t = row.axis.get())
            t->text = !c              ? "-"
                      : picking_ == n ? "Move it"
                      : c->axis < 0   ? "None"
                                      : "Axis " + std::to_string(c->axis + 1);
        if (Text* t = row.reverse.get()) t->text = c && c->reverse ? "Reversed" : "Normal";
    }
    if (Text* t = editorTitle_.get())
        t->text = std::string("Channel ") + kChannelNames[selected_ - 1];
    const JoystickProfile::Channel shown =
        p ? p->channels[static_cast<size_t>(selected_ - 1)] : JoystickProfile::Channel{};
    for (int i = 0; i < 4; ++i) {
        // ShapeField() needs a non-const Channel, hence the copy.
        JoystickProfile::Channel copy = shown;
        const float v = ShapeField(copy, i);
        // A notifying set would call SetShape(), which can save and come back here through Save().
        if (Slider* s = shapes_[static_cast<size_t>(i)].slider.get()) s->SetValueWithoutNotify(v);
        if (Text* t = shapes_[static_cast<size_t>(i)].value.get()) t->text = Signed(v);
    }
    ShowCurve();
}

void ControlsScreen::ShowCurve() {
    const JoystickProfile* p = Profile();
    const JoystickProfile::Channel c =
        p ? p->channels[static_cast<size_t>(selected_ - 1)] : JoystickProfile::Channel{};
    for (size_t i = 0; i < curve_.size(); ++i) {
        RectTransform* dot = curve_[i].get();
        if (!dot) continue;
        // Spreads the dots evenly over the input range: with 41 dots, index 0 is at -1, 20 at 0
        // and 40 at +1. The division needs at least two dots.
        const float x =
            -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(curve_.size() - 1);
        const Vec2 at{0.5f + 0.5f * x, 0.5f + 0.5f * c.Shape(x)};
        dot->SetAnchorMin(at);
        dot->SetAnchorMax(at);
    }
}

void ControlsScreen::Reflect(Reflection<ControlsScreen>& r) {
    ALOFT_OPERATION(r, Open);
    ALOFT_OPERATION(r, Close);
    ALOFT_OPERATION(r, Toggle);
}

ALOFT_COMPONENT(ControlsScreen)

}  // namespace aloft
