#include "input/InputManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "input/RudderStick.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

ALOFT_ENUM_NAMES(aloft::InputManager::ControlType,
                 {"Controller", aloft::InputManager::ControlType::Controller},
                 {"Keyboard", aloft::InputManager::ControlType::Keyboard},
                 {"MobileInput", aloft::InputManager::ControlType::MobileInput});

namespace aloft {

namespace {

constexpr float kDefaultTiltSensitivity = 1.5f;
constexpr const char* kPercentPattern = "0%";

}  // namespace

Handle<InputManager> InputManager::Instance;
ALOFT_SHARED_STATIC(InputManagerInstance, InputManager::Instance, "InputManager::onStart", Scene)

// A channel outside 1..6 is the caller's fault (an actuator's tuning names a channel that does not
// exist); it throws rather than reading past the arrays or quietly giving 0, so the bad tuning
// shows at once.
float InputManager::ReadChannel(int channel) {
    InputManager* manager = Instance.get();
    if (!manager) return 0.0f;
    // A joystick plugged in this frame flies this frame's steps.
    manager->FollowJoystick();
    const float value = manager->GetChannel(channel);  // throws for a bad number first
    const size_t i = static_cast<size_t>(channel - 1);
    manager->lastRead_[i] = manager->scene().time().time;
    manager->everRead_[i] = true;
    return value;
}

bool InputManager::ChannelInUse(int channel) const {
    if (channel < 1 || channel > numOfChannels) return false;
    const size_t i = static_cast<size_t>(channel - 1);
    return everRead_[i] && scene().time().time - lastRead_[i] <= kInUseSeconds;
}

float InputManager::GetChannel(int channel) const {
    if (channel < 1 || channel > numOfChannels)
        throw std::out_of_range("input channel " + std::to_string(channel) + " is outside 1.." +
                                std::to_string(numOfChannels));
    const size_t i = static_cast<size_t>(channel - 1);
    switch (controlType) {
        case ControlType::Controller:
            return scene().input().GetAxis(inputAxesKeys[i]) * static_cast<float>(inputDir[i]);
        case ControlType::Keyboard:
            return scene().input().GetAxis(inputAxesKeys_K[i]);
        case ControlType::MobileInput:
            return mobileInputs[i];
    }
    return 0.0f;
}

void InputManager::ThrottleSliderInput(float input) {
    mobileInputs[2] = input;
}

void InputManager::RudderSliderInput(float input) {
    mobileInputs[3] = input;
}

// Channels 5 and 6 have no phone control of their own: a scene that needs one (a winch) binds
// a slider to these.
void InputManager::Channel5SliderInput(float input) {
    mobileInputs[4] = input;
}

void InputManager::Channel6SliderInput(float input) {
    mobileInputs[5] = input;
}

void InputManager::SetTiltSens(float f) {
    if (Text* label = tiltSensText.get()) label->text = FormatNumber(f, kPercentPattern);
    mobileInputSensitivity = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(maxSense);
    scene().settings().SetFloat(SettingsKeys::tiltSensitivity, mobileInputSensitivity);
}

void InputManager::CalibrateMobileInput() {
    const Vec3 g = scene().input().acceleration();
    mobileInputOffset_X = g.x;
    mobileInputOffset_Z = g.z;
}

// The scene's choice of controlType is overridden: a started manager always reads the phone
// controls. Other code may switch it afterwards (a desktop build, tests).
void InputManager::onStart() {
    Instance = this;
    controlType = ControlType::MobileInput;
    mobileInputs[2] = -1.0f;  // throttle idle until the slider moves
    InitChannels();
    InitUI();
    FollowJoystick();
    // Telemetry's channel columns: what this manager hands an actuator.
    for (int n = 1; n <= numOfChannels; ++n)
        scene().telemetry().Add("ch" + std::to_string(n), *this,
                                [this, n](const SceneNode&) { return GetChannel(n); });
}

void InputManager::onFrame() {
    FollowJoystick();
    SetAccInputs();
    RudderSlider();
}

void InputManager::InitChannels() {
    for (int i = 0; i < numOfChannels; ++i) {
        const std::string number = std::to_string(i + 1);
        inputAxesKeys[i] = "Channel_" + number;
        inputDir[i] = 1;
        inputAxesKeys_K[i] = "KeyChannel_" + number;
    }
}

// The stored sensitivity is applied here as well as through the slider's notification: a slider
// that already shows the restored position raises no notification, and the stored value must
// still win over the default. Missing UI references (a scene without the HUD) only skip their
// part.
void InputManager::InitUI() {
    SettingsStore& settings = scene().settings();
    float s = kDefaultTiltSensitivity;
    if (settings.HasKey(SettingsKeys::tiltSensitivity)) {
        // Beyond the slider's range a tilt times the sensitivity could overflow to infinity on
        // the ailerons.
        s = settings.GetFloatIn(SettingsKeys::tiltSensitivity, 0.0f, static_cast<float>(maxSense),
                                s);
    } else
        settings.SetFloat(SettingsKeys::tiltSensitivity, s);
    const float p = s / static_cast<float>(maxSense);
    if (Text* label = tiltSensText.get()) label->text = FormatNumber(p, kPercentPattern);
    if (Slider* slider = sliderTiltSens.get()) slider->SetValue(p);
    mobileInputSensitivity = s;
}

void InputManager::SetAccInputs() {
    // Tells a tilt stand-in how far a full key or stick must tilt to give a full channel.
    scene().input().SetTiltFullScale(mobileInputSensitivity > 0.0f ? 1.0f / mobileInputSensitivity
                                                                   : 0.0f);
    const Vec3 g = scene().input().acceleration();
    mobileInputs[0] = (g.x - mobileInputOffset_X) * mobileInputSensitivity;
    mobileInputs[1] = (g.z - mobileInputOffset_Z) * mobileInputSensitivity;
}

// Without a RudderStick nothing can hold the slider, so it always springs back.
void InputManager::RudderSlider() {
    Slider* slider = sliderRudder.get();
    if (!slider) return;
    if (const RudderStick* stick = rudderStick.get(); stick && stick->isTouching) return;
    const float v = slider->value();
    if (v == 0.0f) return;
    // Raises the slider's notification, bound to RudderSliderInput, so channel 4 follows. The
    // share taken off is at most all of it: a long frame (a slow phone's 0.25 s) would otherwise
    // throw the rudder past the middle and further out on the other side, frame after frame.
    const float share = std::clamp(scene().time().deltaTime * rudderSpring, 0.0f, 1.0f);
    slider->SetValue(v - v * share);
}

// Keyboard mode, or Controller mode set by other code, is left alone.
void InputManager::FollowJoystick() {
    const bool plugged = scene().input().joysticks().chosen() != nullptr;
    if (plugged && controlType == ControlType::MobileInput) {
        controlType = ControlType::Controller;
        joystickMode_ = true;
    } else if (!plugged && joystickMode_) {
        if (controlType == ControlType::Controller) controlType = ControlType::MobileInput;
        joystickMode_ = false;
    }
}

void InputManager::Reflect(Reflection<InputManager>& r) {
    ALOFT_FIELD(r, sliderRudder);
    ALOFT_FIELD(r, rudderStick);
    ALOFT_FIELD(r, sliderTiltSens);
    ALOFT_FIELD(r, tiltSensText);
    ALOFT_FIELD(r, controlType);
    ALOFT_FIELD(r, rudderSpring);
    ALOFT_FIELD(r, mobileInputSensitivity);
    ALOFT_FIELD(r, inputAxesKeys);
    ALOFT_FIELD(r, inputDir);
    ALOFT_FIELD(r, inputAxesKeys_K);
    ALOFT_FIELD(r, mobileInputs);
    ALOFT_FIELD(r, mobileInputOffset_X);
    ALOFT_FIELD(r, mobileInputOffset_Z);
    ALOFT_OPERATION(r, ThrottleSliderInput);
    ALOFT_OPERATION(r, Channel5SliderInput);
    ALOFT_OPERATION(r, Channel6SliderInput);
    ALOFT_OPERATION(r, RudderSliderInput);
    ALOFT_OPERATION(r, SetTiltSens);
    ALOFT_OPERATION(r, CalibrateMobileInput);
}

ALOFT_COMPONENT(InputManager)

}  // namespace aloft
