#include "platform/web/WebInput.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/devices/BrowserGamepadId.h"
#include "platform/devices/Input.h"
#include "platform/devices/ScreenTilt.h"
#include "platform/devices/TiltStandIn.h"

namespace aloft {

namespace {

// KeyboardEvent.code -> canonical key name (Input::CanonicalKeyName); "" for keys the game has
// no name for. Positions, not labels, as the SDL backend's scancodes.
std::string KeyNameFor(std::string_view code) {
    // The fixed-pattern codes are cut apart rather than listed: "KeyA" gives "A", "Digit1" gives
    // "1" and "Numpad7" gives "Keypad7". The exact length checks keep longer codes with the same
    // start out, so "NumpadAdd" goes on to the table.
    if (code.size() == 4 && code.substr(0, 3) == "Key") return std::string(code.substr(3));
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return std::string(code.substr(5));
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return "Keypad" + std::string(code.substr(6));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' &&
        code[1] <= '9') {
        // "F5" and "F12" pass through unchanged, while "F13" fails the range, matches nothing in
        // the table and ends as the empty name.
        const int n = std::atoi(std::string(code.substr(1)).c_str());
        if (n >= 1 && n <= 12) return std::string(code);
    }
    static const std::pair<const char*, const char*> kNamed[] = {
        {"Space", "Space"},
        {"Tab", "Tab"},
        {"Enter", "Return"},
        {"Escape", "Escape"},
        {"Backspace", "Backspace"},
        {"Insert", "Insert"},
        {"Delete", "Delete"},
        {"ArrowUp", "Up"},
        {"ArrowDown", "Down"},
        {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"},
        {"ShiftLeft", "LeftShift"},
        {"ShiftRight", "RightShift"},
        {"ControlLeft", "LeftCtrl"},
        {"ControlRight", "RightCtrl"},
        {"AltLeft", "LeftAlt"},
        {"AltRight", "RightAlt"},
        {"PageUp", "PageUp"},
        {"PageDown", "PageDown"},
        {"Home", "Home"},
        {"End", "End"},
        {"CapsLock", "CapsLock"},
        {"Minus", "Minus"},
        {"Equal", "Equals"},
        {"Comma", "Comma"},
        {"Period", "Period"},
        {"Slash", "Slash"},
        {"Backslash", "Backslash"},
        {"Semicolon", "Semicolon"},
        {"Quote", "Apostrophe"},
        {"BracketLeft", "LeftBracket"},
        {"BracketRight", "RightBracket"},
        {"Backquote", "Backquote"},
        {"NumpadAdd", "KeypadPlus"},
        {"NumpadSubtract", "KeypadMinus"},
        {"NumpadMultiply", "KeypadMultiply"},
        {"NumpadDivide", "KeypadDivide"},
        {"NumpadEnter", "KeypadEnter"},
        {"NumpadDecimal", "KeypadPeriod"}};
    for (const auto& [named, name] : kNamed)
        if (code == named) return name;
    return "";
}

// The browser's standard gamepad layout, by SDL's button names (Input::ControllerButtonDown).
constexpr const char* kPadButtons[17] = {
    "a",     "b",      "x",      "y",       "leftshoulder", "rightshoulder",
    nullptr, nullptr,  "back",   "start",   "leftstick",    "rightstick",
    "dpup",  "dpdown", "dpleft", "dpright", "guide"};
// Both have a null name in kPadButtons because they are read as analog values and reported as axes
// instead of button presses.
constexpr int kLeftTrigger = 6, kRightTrigger = 7;

// How far the screen's content is turned from the device's natural orientation, in degrees
// counter-clockwise. Read from the page: this Emscripten's orientation status reports an index
// in place of the angle.
int ScreenAngle() {
    // A page that offers neither property counts as unturned, so the motion reading is then used
    // with an angle of 0.
    return EM_ASM_INT({
        if (screen.orientation && typeof screen.orientation.angle == 'number')
            return screen.orientation.angle;
        return typeof window.orientation == 'number' ? window.orientation : 0;
    });
}

}  // namespace

// The object's address is handed to the browser as the handlers' user data, so it must stay put
// while it listens; the deleted copy operations help to keep that so.
WebInput::WebInput(const char* canvas) : canvas_(canvas) {
    Listen(true);
}

WebInput::~WebInput() {
    Listen(false);
}

// One list for taking the page's events and for letting them go, so that none is left bound to
// a destroyed backend.
void WebInput::Listen(bool on) {
    const char* c = canvas_.c_str();
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    // Registering a null handler for the same target and event removes the earlier one, which lets
    // one list serve both directions. A new event added here is therefore also released by the
    // destructor.
    void* self = on ? this : nullptr;
    emscripten_set_touchstart_callback(c, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchmove_callback(c, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchend_callback(c, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchcancel_callback(c, self, EM_TRUE, on ? OnTouch : nullptr);
    // Presses are taken from the canvas alone, so a click that starts elsewhere on the page never
    // becomes a touch.
    emscripten_set_mousedown_callback(c, self, EM_TRUE, on ? OnMouse : nullptr);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mouseup_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
    // Keys are heard on the window, so the canvas need not have the focus.
    emscripten_set_keydown_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_keyup_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_devicemotion_callback(self, EM_TRUE, on ? OnMotion : nullptr);
    emscripten_set_blur_callback(window, self, EM_TRUE, on ? OnBlur : nullptr);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? OnVisibility : nullptr);
}

// Call this again whenever the canvas or its scale changes: positions are converted as events
// arrive, and those already queued keep the old conversion. The lower bounds keep a canvas that is
// not laid out yet from giving a zero height or scale.
void WebInput::SetViewSize(double cssHeight, double pixelsPerCss) {
    cssHeight_ = std::max(cssHeight, 1.0);
    pixelsPerCss_ = pixelsPerCss > 0.0 ? pixelsPerCss : 1.0;
}

// Flips y as well as scaling. With a CSS height of 600 and a scale of 2, the point (100, 50) near
// the top becomes (200, 1100).
Vec2 WebInput::ToPixels(double cssX, double cssY) const {
    return {static_cast<float>(cssX * pixelsPerCss_),
            static_cast<float>((cssHeight_ - cssY) * pixelsPerCss_)};
}

// Browser identifiers can be any number, so each is mapped to a small id for as long as the finger
// is down. If ids 0 and 1 are in use and 0 lifts, the next finger gets 0 again. Without
// `allocate`, an unknown finger gives -1, which callers treat as an event to ignore.
int WebInput::FingerIdFor(long browserId, bool allocate) {
    auto it = fingerIds_.find(browserId);
    if (it != fingerIds_.end()) return it->second;
    if (!allocate) return -1;
    std::set<int> used;
    for (const auto& [k, id] : fingerIds_) used.insert(id);
    int id = 0;
    while (used.count(id) > 0) ++id;
    fingerIds_[browserId] = id;
    return id;
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<WebInput*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the other fingers on the screen too; handling those would queue moves
        // and releases that did not happen.
        if (!t.isChanged) continue;
        const Vec2 p =
            self->ToPixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            const int id = self->FingerIdFor(t.identifier, true);
            // The id and position are captured by value because the event structure is valid just
            // for the duration of this callback, while the closure runs later in Poll.
            self->queue_.push_back([id, p](Input& in) {
                in.PointerMove(p);
                in.TouchDown(id, p);
            });
            continue;
        }
        const int id = self->FingerIdFor(t.identifier, false);
        // ReleaseEverything forgets the fingers it cancels, so later moves or the end of such a
        // finger stop here and cannot revive it.
        if (id < 0) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            self->queue_.push_back([id, p](Input& in) {
                in.PointerMove(p);
                in.TouchMove(id, p);
            });
        } else {
            const bool cancel = type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            self->queue_.push_back([id, p, cancel](Input& in) {
                if (cancel)
                    in.TouchCancel(id);
                else
                    in.TouchUp(id, p);
            });
            // The id is free at once, even though its release is still queued. A new finger may
            // take it before the next Poll, and the queue's order still puts the old release ahead
            // of the new press.
            self->fingerIds_.erase(t.identifier);
        }
    }
    // No scrolling, zooming or mouse events made from the touches.
    return EM_TRUE;
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebInput*>(user);
    // Window-wide moves and releases: the canvas fills the page, so client coordinates are
    // the canvas's own.
    const Vec2 p = self->ToPixels(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        const bool left = self->leftHeld_;
        // The mouse shares the map with real fingers under its own key, so its id never collides
        // with a finger that is down. Without the left button the move carries -1 and just moves
        // the pointer.
        const int id = left ? self->FingerIdFor(kMouseFinger, false) : -1;
        self->queue_.push_back([p, id](Input& in) {
            in.PointerMove(p);
            if (id >= 0) in.TouchMove(id, p);
        });
        // Dragging 40 pixels to the right adds 10 degrees of roll, and dragging down lowers the
        // pitch. Clamping the stored value, not just the reading, means that a drag past the limit
        // responds as soon as it turns back. Once the sensor has reported, the drag has no effect.
        if (self->tiltDragging_ && !self->motionSeen_) {
            self->tiltRoll_ = std::clamp(
                self->tiltRoll_ + static_cast<float>(e->movementX) * kTiltDegreesPerPixel,
                -TiltStandIn::kMaxTiltDegrees, TiltStandIn::kMaxTiltDegrees);
            self->tiltPitch_ = std::clamp(
                self->tiltPitch_ - static_cast<float>(e->movementY) * kTiltDegreesPerPixel,
                -TiltStandIn::kMaxTiltDegrees, TiltStandIn::kMaxTiltDegrees);
        }
        return EM_FALSE;
    }
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (e->button == 0) {
        // Releases are heard window-wide, so one whose press began outside the canvas arrives with
        // nothing held and ends here. The same holds for a release after ReleaseEverything.
        if (self->leftHeld_ == down) return EM_FALSE;
        self->leftHeld_ = down;
        const int id = self->FingerIdFor(kMouseFinger, down);
        if (id < 0) return EM_FALSE;
        self->queue_.push_back([p, id, down](Input& in) {
            in.PointerMove(p);
            if (down)
                in.TouchDown(id, p);
            else
                in.TouchUp(id, p);
        });
        if (!down) self->fingerIds_.erase(kMouseFinger);
    } else if (e->button == 2) {
        // Letting go ends the drag but keeps the tilt where it was; the middle button brings it
        // back to level.
        self->tiltDragging_ = down;
    } else if (e->button == 1 && down) {
        self->LevelTilt();
    }
    return EM_FALSE;
}

EM_BOOL WebInput::OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<WebInput*>(user);
    const std::string name = KeyNameFor(e->code);
    // Keys without a name are left entirely to the browser, with its default action intact.
    if (name.empty()) return EM_FALSE;
    // The page's own keys (reload, developer tools, full screen) stay the browser's.
    const bool browserKey = e->ctrlKey || e->metaKey || e->altKey ||
                            (name.size() >= 2 && name[0] == 'F' && std::isdigit(name[1]));
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        // One hold queues one KeyDown: auto-repeat is skipped, and the set refuses a key already
        // in it. A key still held when the page regains focus sends repeats, so it stays up until
        // it is pressed afresh. Keys pressed with Ctrl, Alt or Meta are queued as well; just their
        // default action stays with the browser.
        if (!e->repeat && self->keysHeld_.insert(name).second)
            self->queue_.push_back([name](Input& in) { in.KeyDown(name); });
    } else if (self->keysHeld_.erase(name) > 0) {
        self->queue_.push_back([name](Input& in) { in.KeyUp(name); });
    }
    // Space and the arrows would scroll the page.
    return browserKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL WebInput::OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    auto* self = static_cast<WebInput*>(user);
    // This Emscripten never fills supportedFields: a missing reading arrives as NaN instead.
    const Vec3 push{static_cast<float>(e->accelerationIncludingGravityX),
                    static_cast<float>(e->accelerationIncludingGravityY),
                    static_cast<float>(e->accelerationIncludingGravityZ)};
    // Desktop browsers send the event with nothing in it.
    if (!std::isfinite(push.x) || !std::isfinite(push.y) || !std::isfinite(push.z) ||
        (push.x == 0.0f && push.y == 0.0f && push.z == 0.0f))
        return EM_FALSE;
    self->motionSeen_ = true;
    self->motionPush_ = push;
    return EM_FALSE;
}

EM_BOOL WebInput::OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebInput*>(user)->ReleaseEverything();
    return EM_FALSE;
}

EM_BOOL WebInput::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    if (e->hidden) static_cast<WebInput*>(user)->ReleaseEverything();
    return EM_FALSE;
}

// Losing the page can raise both blur and visibility events; the second call finds nothing held
// and queues nothing. The releases join the end of the queue, behind any presses still waiting
// there, and take effect at the next Poll.
void WebInput::ReleaseEverything() {
    // Releases that happen while the page is away never arrive.
    for (const std::string& key : keysHeld_) queue_.push_back([key](Input& in) { in.KeyUp(key); });
    // Emptying the set makes a late keyup for one of these keys a no-op in OnKey instead of a
    // second release.
    keysHeld_.clear();
    for (const auto& [browserId, id] : fingerIds_)
        queue_.push_back([id = id](Input& in) { in.TouchCancel(id); });
    fingerIds_.clear();
    leftHeld_ = false;
    tiltDragging_ = false;
    // The pads are read whole each frame, so they need nothing here.
}

void WebInput::PollGamepads(Input& input) {
    // A browser that cannot sample gamepads leaves the pads and joysticks exactly as they were.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    std::array<bool, 17> held{};
    std::array<float, 6> axes{};
    bool any = false;
    // Marks every known joystick as absent; PollJoystick marks the ones it meets, and those still
    // unmarked after the loop are reported as removed.
    for (auto& [index, j] : joysticks_) j.seen = false;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent g;
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
            continue;
        if (std::strcmp(g.mapping, "standard") != 0) {
            PollJoystick(g, input);
            continue;
        }
        any = true;
        auto axis = [&](int a) { return a < g.numAxes ? static_cast<float>(g.axis[a]) : 0.0f; };
        auto analog = [&](int b) {
            return b < g.numButtons ? static_cast<float>(g.analogButton[b]) : 0.0f;
        };
        // Browser stick y grows downwards, ours upwards. The strongest pad wins each axis.
        const float values[6] = {
            axis(0), -axis(1), axis(2), -axis(3), analog(kLeftTrigger), analog(kRightTrigger)};
        // Compares by size and keeps the sign: -0.8 on one pad beats 0.5 on another and stays
        // -0.8. On a tie the earlier pad wins.
        for (int a = 0; a < 6; ++a)
            if (std::fabs(values[a]) > std::fabs(axes[a])) axes[a] = values[a];
        // Buttons are merged across pads, so a button held on two pads is released when the last
        // one lets go.
        for (int b = 0; b < 17 && b < g.numButtons; ++b) held[b] = held[b] || g.digitalButton[b];
    }
    for (auto it = joysticks_.begin(); it != joysticks_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        input.JoystickRemoved(static_cast<int>(it->first));
        it = joysticks_.erase(it);
    }
    static const char* const kAxisNames[6] = {"leftx",  "lefty",       "rightx",
                                              "righty", "lefttrigger", "righttrigger"};
    Pad& all = pads_[0];
    // In the first frame without a standard pad `connected` is still true, so the code below runs
    // once more with zeros. That centres the axes and releases the held buttons; later frames
    // return here.
    if (!any && !all.connected) return;
    all.connected = any;
    for (int a = 0; a < 6; ++a) input.SetControllerAxis(kAxisNames[a], axes[a]);
    for (int b = 0; b < 17; ++b) {
        // Axes are sent each frame, but buttons just when they change, compared with the merged
        // state of the previous frame.
        if (kPadButtons[b] == nullptr || held[b] == all.buttons[b]) continue;
        all.buttons[b] = held[b];
        if (held[b])
            input.ControllerButtonDown(kPadButtons[b]);
        else
            input.ControllerButtonUp(kPadButtons[b]);
    }
}

void WebInput::PollJoystick(const EmscriptenGamepadEvent& g, Input& input) {
    const int id = static_cast<int>(g.index);
    // The event structure has room for 64 axes, so the count is bounded before it is used as an
    // index.
    const int axes = std::clamp(g.numAxes, 0, 64);
    auto it = joysticks_.find(g.index);
    // Another device in the same slot between two samples: the old one went.
    if (it != joysticks_.end() && it->second.browserId != g.id) {
        input.JoystickRemoved(id);
        joysticks_.erase(it);
        it = joysticks_.end();
    }
    const bool added = it == joysticks_.end();
    if (added) {
        Joystick j;
        j.browserId = g.id;
        // The axis count is fixed on arrival; the loop below takes the smaller of this and the
        // current count, so a change in the report cannot run past the stored values.
        j.axes.assign(static_cast<size_t>(axes), 0.0f);
        it = joysticks_.emplace(g.index, std::move(j)).first;
        input.JoystickAdded(id, BrowserGamepadGuid(g.id), BrowserGamepadName(g.id), axes);
    }
    Joystick& j = it->second;
    j.seen = true;
    // Every axis when it arrives (a stick held off centre), then the ones that moved.
    for (int a = 0; a < axes && a < static_cast<int>(j.axes.size()); ++a) {
        const float v = static_cast<float>(g.axis[a]);
        if (!added && v == j.axes[static_cast<size_t>(a)]) continue;
        j.axes[static_cast<size_t>(a)] = v;
        input.JoystickAxis(id, a, v);
    }
}

void WebInput::Poll(Input& input, double /*timeSeconds*/) {
    // The queue is taken whole before replay, and the clear makes the moved-from vector definitely
    // empty for the next frame's events.
    std::vector<Event> events = std::move(queue_);
    queue_.clear();
    for (const Event& e : events) e(input);
    PollGamepads(input);
    if (motionSeen_) {
        input.SetAcceleration(ScreenTilt::FromDeviceMotion(motionPush_, ScreenAngle()));
        return;
    }
    input.SetAcceleration(TiltStandIn::Reading(input, tiltRoll_, tiltPitch_));
}

}  // namespace aloft
