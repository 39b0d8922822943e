#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/devices/InputBackend.h"
#include "platform/devices/TiltStandIn.h"

namespace aloft {

class Input;

// The input backend of the windowed program: turns SDL's events into Input's raw events.
//
// Needs SDL initialised with at least SDL_INIT_EVENTS; with SDL_INIT_GAMECONTROLLER it opens
// controllers as they arrive, with SDL_INIT_SENSOR it reads the device accelerometer.
// Every other joystick SDL can open (a transmitter, a flight stick) is opened through the raw
// joystick API and fed to Input::joysticks(); a device that is a game controller is read as one
// only, never also as a raw joystick.
//
// - Keys go by position (scancode, US layout names), so WASD stays WASD on any layout.
// - Pointer and touches are in drawable pixels, origin bottom-left, y up: mouse positions are
//   scaled from window points to the drawable (high-DPI), finger positions from 0..1.
// - The left mouse button is a touch, as a finger on a phone is, so the touch-only controls
//   (the on-screen joystick) work with a mouse; with mouseAsTouch off it is the pointer's
//   button instead. Never both: the UI takes either, and would count a click twice.
// - The pointer follows the mouse and every finger (SDL's mouse events made from touches), so
//   "Mouse X"/"Mouse Y" read a swipe as they do a mouse movement.
// - With no accelerometer, the tilt stand-in reports an attitude that the right mouse button
//   drags (see TiltAcceleration); the middle button levels it again. The input axes "TiltRoll"
//   and "TiltPitch" (keys, a controller stick) tilt it further, at full deflection as far as the
//   game's channels need for theirs (TiltStandIn), and let go of it when they return to 0.
class SdlInput : public InputBackend {
public:
    static constexpr float kTiltDegreesPerPoint = 0.25f;  // tilt per window point of mouse drag
    static constexpr float kMaxTiltDegrees = TiltStandIn::kMaxTiltDegrees;
    // A fully deflected tilt axis while the game has not said how far its channels need.
    static constexpr float kAxisTiltDegrees = TiltStandIn::kDefaultAxisTiltDegrees;
    static constexpr const char* kTiltRollAxis = TiltStandIn::kRollAxis;
    static constexpr const char* kTiltPitchAxis = TiltStandIn::kPitchAxis;

    // What a phone held upright in front of the player reports when rolled right by rollDegrees
    // (right edge down) and pitched by pitchDegrees (top edge tipped away, as a stick is pushed),
    // in g along the device's axes: (sin r, -cos r cos p, -cos r sin p). Level (0, 0) is
    // Input::kRestingAcceleration.
    static Vec3 TiltAcceleration(float rollDegrees, float pitchDegrees);

    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Drains SDL's event queue into `input`, then sets the accelerometer.
    void Poll(Input& input, double timeSeconds) override;

    // The window whose sizes map the pointer; re-read on every resize. Null for none.
    void SetWindow(SDL_Window* window);
    // Sizes without a window (tests): window points and drawable pixels.
    void SetViewSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Window requests seen by Poll: closing the window or Escape quits, F11 toggles full screen,
    // F12 asks for a screenshot of the window.
    bool quitRequested() const { return quit_; }
    // Escape as the replay reads it: back to flying, unless the window itself was closed.
    bool windowClosed() const { return closed_; }
    bool TakeQuitRequest() { return std::exchange(quit_, false); }
    bool TakeFullscreenToggle() { return std::exchange(fullscreenToggle_, false); }
    bool TakeScreenshotRequest() { return std::exchange(screenshotRequest_, false); }

    bool hasAccelerometer() const { return sensor_ != nullptr; }
    int controllerCount() const { return static_cast<int>(controllers_.size()); }
    int joystickCount() const { return static_cast<int>(joysticks_.size()); }
    float tiltRollDegrees() const { return tiltRoll_; }
    float tiltPitchDegrees() const { return tiltPitch_; }
    // Levels the dragged tilt, as the middle button does.
    void LevelTilt() { tiltRoll_ = tiltPitch_ = 0.0f; }

    bool mouseAsTouch = true;

private:
    struct Controller {
        SDL_GameController* handle = nullptr;
        std::set<std::string> buttonsHeld;  // SDL button names
    };

    void HandleEvent(const SDL_Event& e, Input& input);
    void HandleKey(const SDL_KeyboardEvent& key, Input& input);
    void HandleMouseButton(const SDL_MouseButtonEvent& button, Input& input);
    void HandleMouseMotion(const SDL_MouseMotionEvent& motion, Input& input);
    void HandleFinger(const SDL_TouchFingerEvent& finger, Input& input);
    void AddController(int deviceIndex);
    void RemoveController(SDL_JoystickID id, Input& input);
    void ControllerButton(SDL_JoystickID id, uint8_t button, bool down, Input& input);
    void AddJoystick(int deviceIndex, Input& input);
    void RemoveJoystick(SDL_JoystickID id, Input& input);
    void ReleaseAllKeys(Input& input);
    void ReadViewSize();

    Vec2 WindowPointToPixels(float x, float y) const;
    Vec2 NormalisedToPixels(float x, float y) const;
    // Small finger ids (the lowest free one) for SDL's (device, finger) pairs.
    int FingerIdFor(int64_t device, int64_t finger, bool allocate);
    void ReleaseFingerId(int64_t device, int64_t finger);

    SDL_Window* window_ = nullptr;
    int windowWidth_ = 1, windowHeight_ = 1;
    int drawableWidth_ = 1, drawableHeight_ = 1;

    std::set<std::string> keysHeld_;  // canonical names, released together when focus is lost
    std::map<SDL_JoystickID, Controller> controllers_;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks_;  // plain joysticks only
    std::map<std::pair<int64_t, int64_t>, int> fingerIds_;

    SDL_Sensor* sensor_ = nullptr;
    float tiltRoll_ = 0.0f;
    float tiltPitch_ = 0.0f;
    bool tiltDragging_ = false;
    bool leftHeld_ = false;     // the real mouse's left button, not one made from a touch
    bool leftIsTouch_ = false;  // mouseAsTouch as it was when the button went down

    bool quit_ = false;
    bool closed_ = false;
    bool fullscreenToggle_ = false;
    bool screenshotRequest_ = false;
};

}  // namespace aloft
