#pragma once

#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RudderStick;
class Slider;
class Text;

// Names of the keys this game keeps in the settings store.
struct SettingsKeys {
    static constexpr const char* tiltSensitivity = "tiltSens";
};

// Turns the pilot's controls into six numbered channels, 1 to 6, read by every actuator through
// InputManager::Instance. Once started it always reads the phone controls: the tilt of the
// device for channels 1 and 2, the on-screen throttle and rudder sliders for 3 and 4. It also
// owns the stored tilt sensitivity and springs the released rudder slider back to 0.
// While a joystick is chosen (Input::joysticks()) it reads Controller mode, whose axes that
// joystick's mapping drives; when none is left it goes back to the phone controls.
class InputManager : public Component {
public:
    enum class ControlType : int { Controller = 0, Keyboard = 1, MobileInput = 2 };

    static constexpr int maxSense = 3;  // tilt sensitivity of the full tilt slider
    static constexpr int numOfChannels = 6;

    // The component that started last; reads none before any has started and once it is
    // destroyed (a reloaded scene's manager takes over when it starts).
    static Handle<InputManager> Instance;

    // The HUD; a scene without it (headless tests) still has working channels.
    Handle<Slider> sliderRudder;
    Handle<RudderStick> rudderStick;
    Handle<Slider> sliderTiltSens;
    Handle<Text> tiltSensText;
    ControlType controlType = ControlType::Controller;
    float rudderSpring = 20.0f;  // per second
    float mobileInputSensitivity = 1.0f;
    std::array<std::string, numOfChannels> inputAxesKeys{};
    std::array<int, numOfChannels> inputDir{};
    std::array<std::string, numOfChannels> inputAxesKeys_K{};
    std::array<float, numOfChannels> mobileInputs{};
    float mobileInputOffset_X = 0.0f;
    float mobileInputOffset_Z = 0.0f;

    // Channel 1..6. Throws std::out_of_range for any other number.
    float GetChannel(int channel) const;
    // What an actuator reads: Instance's channel, or 0 while no manager has started. The read
    // is noted, so the HUD can tell a control that drives something from one that drives nothing
    // (a throttle on a glider).
    static float ReadChannel(int channel);
    // Something has read the channel through ReadChannel within the last kInUseSeconds of game
    // time (while the game is paused: since the last time it ran).
    bool ChannelInUse(int channel) const;
    static constexpr float kInUseSeconds = 0.5f;

    // Bound to UI controls.
    void ThrottleSliderInput(float input);
    void RudderSliderInput(float input);
    void Channel5SliderInput(float input);
    void Channel6SliderInput(float input);
    void SetTiltSens(float f);
    void CalibrateMobileInput();

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<InputManager>& r);

private:
    void InitChannels();
    void InitUI();
    void SetAccInputs();
    void RudderSlider();
    void FollowJoystick();

    std::array<double, numOfChannels> lastRead_{};  // game time of the last ReadChannel
    std::array<bool, numOfChannels> everRead_{};
    bool joystickMode_ = false;  // Controller mode is the joystick's doing, not the scene's
};

}  // namespace aloft
