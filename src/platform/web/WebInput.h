#pragma once

#include <emscripten/html5.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/devices/InputBackend.h"

namespace aloft {

class Input;

// The input backend of the browser page: the page's events into Input's raw events, as the
// SDL backend feeds them on the desktop, so the game reads touches, keys, the pad and the tilt
// the same way in both.
//
// The browser calls the handlers between frames; they queue what they saw and Poll hands it
// to the input state inside the frame (Input takes raw events only there).
// - Touches: every finger, with small ids (the lowest free one), in drawable pixels, origin
//   bottom-left, y up. The left mouse button is a touch too, as in the SDL backend.
// - Keys by position (KeyboardEvent.code), named as on a US layout.
// - Gamepads with the browser's standard mapping, by SDL's button and axis names; any other
//   gamepad (a transmitter on USB) as a plain joystick, raw axes as the browser reports them,
//   kept by a GUID made from its id string (BrowserGamepadId).
// - The motion sensor: gravity in the screen's frame as the phone is held (ScreenTilt). Until
//   it reports, the right mouse button drags the desktop's stand-in phone (TiltStandIn), the
//   middle one levels it, and the "TiltRoll"/"TiltPitch" axes add to it.
// - Losing the page (hidden, blurred) lets go of every key, finger and button.
class WebInput : public InputBackend {
public:
    static constexpr float kTiltDegreesPerPixel = 0.25f;  // stand-in tilt per CSS pixel dragged

    // `canvas`: the CSS selector of the page's canvas ("#canvas").
    explicit WebInput(const char* canvas);
    ~WebInput() override;
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    void Poll(Input& input, double timeSeconds) override;

    // CSS pixels to drawable pixels: the canvas's CSS height and the backing store's scale.
    void SetViewSize(double cssHeight, double pixelsPerCss);

    bool hasMotionSensor() const { return motionSeen_; }
    void LevelTilt() { tiltRoll_ = tiltPitch_ = 0.0f; }

private:
    using Event = std::function<void(Input&)>;

    void Listen(bool on);
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnMotion(int type, const EmscriptenDeviceMotionEvent* e, void* self);
    static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

    Vec2 ToPixels(double cssX, double cssY) const;
    int FingerIdFor(long browserId, bool allocate);
    void ReleaseEverything();
    void PollGamepads(Input& input);
    void PollJoystick(const EmscriptenGamepadEvent& g, Input& input);

    std::string canvas_;
    double cssHeight_ = 1.0;
    double pixelsPerCss_ = 1.0;
    std::vector<Event> queue_;

    std::map<long, int> fingerIds_;  // browser touch identifier -> our id
    static constexpr long kMouseFinger = -1;
    std::set<std::string> keysHeld_;
    bool leftHeld_ = false;
    bool tiltDragging_ = false;
    float tiltRoll_ = 0.0f, tiltPitch_ = 0.0f;

    bool motionSeen_ = false;
    Vec3 motionPush_;  // m/s^2, device axes

    struct Pad {
        std::array<bool, 17> buttons{};
        bool connected = false;
    };
    std::map<long, Pad> pads_;

    struct Joystick {
        std::string browserId;  // the gamepad's id string
        std::vector<float> axes;
        bool seen = false;  // in this frame's sample
    };
    std::map<long, Joystick> joysticks_;  // by the browser's gamepad index, also Input's id
};

}  // namespace aloft
