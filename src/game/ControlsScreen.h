#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/devices/JoystickProfile.h"
#include "platform/devices/Joysticks.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Button;
class Image;
class RectTransform;
class SceneNode;
class Slider;
class Text;

// The Controls screen: the pilot's own joystick (a transmitter) set up with the mouse or a
// finger. It shows the chosen device (the arrows choose another), a live bar for each of its
// axes, the calibration (centre the sticks, then move each to its limits), which axis feeds
// each channel (with the mode 1 and mode 2 presets), and for the channel picked in the table
// its reverse, trim, dead band, expo and rate, with the curve they make. Every change is saved
// for the device at once (Joysticks::Save). The game is paused while the screen is open.
//
// The screen builds its own rectangles under its node at start, hidden; its node needs a
// RectTransform under a canvas laid out at 1280 x 720 (templates/controls.json).
class ControlsScreen : public Component {
public:
    static constexpr int kAxisRows = 8;  // axes shown; a device's further axes can still be mapped
    static constexpr const char* kChannelNames[JoystickProfile::kChannels] = {
        "1 Aileron", "2 Elevator", "3 Throttle", "4 Rudder", "5 Aux", "6 Aux"};
    struct ShapeSpec {
        const char* name;
        float min, max;
    };
    // The editor's sliders: trim, dead band, expo, rate (SetShape's `which`).
    static constexpr ShapeSpec kShapes[4] = {
        {"Trim", -JoystickProfile::kMaxTrim, JoystickProfile::kMaxTrim},
        {"Dead band", 0.0f, JoystickProfile::kMaxDeadBand},
        {"Expo", 0.0f, 1.0f},
        {"Rate", JoystickProfile::kMinRate, 1.0f}};

    void Open();
    void Close();
    void Toggle();
    bool isOpen() const;

    // The steps of the calibration, as the screen's button walks them.
    enum class Step { Idle, Centre, Limits };
    Step step() const { return step_; }
    void Calibrate();                // the Calibrate / Next / Done button
    void ChooseNext(int direction);  // +1 or -1 through the plugged devices
    void ApplyPreset(int mode);
    void SelectChannel(int channel);  // 1..6: the one the editor shows
    int selectedChannel() const { return selected_; }
    // The Axis button: the next axis that moves kPickTravel from where it was goes on the
    // channel; pressed again before any does, CycleAxis.
    void PickAxis(int channel);
    int picking() const { return picking_; }    // the channel waiting for a stick; 0 none
    static constexpr float kPickTravel = 0.3f;  // raw travel that picks an axis
    void CycleAxis(int channel);                // the next raw axis (after the last: none)
    void ToggleReverse(int channel);
    // Which of trim, dead band, expo, rate: 0..3, with the value clamped to its range.
    void SetShape(int which, float value);

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<ControlsScreen>& r);

private:
    struct AxisRow {
        Handle<RectTransform> fill;
        Handle<Text> value;
    };
    struct ChannelRow {
        Handle<Image> nameBack;
        Handle<Text> axis;
        Handle<Text> reverse;
        Handle<RectTransform> fill;
    };
    struct ShapeRow {
        Handle<Slider> slider;
        Handle<Text> value;
    };

    void Build();  // ControlsScreenLayout.cpp
    void ShowDevice();
    void StopCalibration(const char* why);
    void FollowPick(const Joysticks::Device& d);  // why: shown when not empty
    void ShowEditor();
    void ShowCurve();
    JoystickProfile* Profile();
    void Save();

    Handle<SceneNode> panel_;
    Handle<Text> deviceText_;
    Handle<Text> statusText_;
    Handle<Text> stepText_;
    Handle<Text> calibrateLabel_;
    Handle<Text> editorTitle_;
    std::array<AxisRow, kAxisRows> axes_;
    std::array<ChannelRow, JoystickProfile::kChannels> channels_;
    std::array<ShapeRow, 4> shapes_;
    std::vector<Handle<RectTransform>> curve_;
    Handle<RectTransform> curveMarker_;

    Step step_ = Step::Idle;
    CalibrationSweep sweep_;
    int selected_ = 1;
    int picking_ = 0;
    std::vector<float> pickFrom_;  // the raw axes as the pick began
    int shownGeneration_ = -1;
    float pausedFrom_ = 1.0f;  // the time scale put back on closing
};

}  // namespace aloft
