/*
 * Takes SDL's events off the queue and turns them into calls on Input, one handler per kind of
 * device. Poll drives it all: HandleEvent sorts each event to its handler, and the acceleration is
 * set last, from the sensor or from the dragged tilt. What is held (keys, the left button,
 * fingers, each controller's buttons) is remembered here, so that a lost focus or a pulled plug
 * can send the matching releases. Positions pass through the window and drawable sizes, which must
 * be set by SetWindow or SetViewSize before they mean pixels.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Angles.h"
#include "platform/devices/Input.h"
#include "platform/devices/TiltStandIn.h"

namespace aloft {

namespace {

// Our own key for the finger that the left mouse button stands in for.
constexpr int64_t kMouseFingerDevice = SDL_MOUSE_TOUCHID;

// Scancode -> canonical key name (Input::CanonicalKeyName); null for keys the game has no name
// for. Positions, not labels: the names are those of a US layout.
const char* KeyNameFor(SDL_Scancode code) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // Zero comes last because SDL numbers its scancodes 1 to 9 and then 0; the keypad digits below
    // follow the same order.
    static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* const kKeypadDigits[] = {"Keypad1", "Keypad2", "Keypad3", "Keypad4",
                                                "Keypad5", "Keypad6", "Keypad7", "Keypad8",
                                                "Keypad9", "Keypad0"};
    // Each of these ranges is contiguous in SDL, so the distance from its first scancode is the
    // index: SDL_SCANCODE_C is 2 past A and gives "C". A table must keep the order and length of
    // its range.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetters[code - SDL_SCANCODE_A];
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return kDigits[code - SDL_SCANCODE_1];
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return kFunctionKeys[code - SDL_SCANCODE_F1];
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0)
        return kKeypadDigits[code - SDL_SCANCODE_KP_1];
    static const std::pair<SDL_Scancode, const char*> kNamed[] = {
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_TAB, "Tab"},
        {SDL_SCANCODE_RETURN, "Return"},
        {SDL_SCANCODE_ESCAPE, "Escape"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"},
        {SDL_SCANCODE_INSERT, "Insert"},
        {SDL_SCANCODE_DELETE, "Delete"},
        {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_DOWN, "Down"},
        {SDL_SCANCODE_LEFT, "Left"},
        {SDL_SCANCODE_RIGHT, "Right"},
        {SDL_SCANCODE_LSHIFT, "LeftShift"},
        {SDL_SCANCODE_RSHIFT, "RightShift"},
        {SDL_SCANCODE_LCTRL, "LeftCtrl"},
        {SDL_SCANCODE_RCTRL, "RightCtrl"},
        {SDL_SCANCODE_LALT, "LeftAlt"},
        {SDL_SCANCODE_RALT, "RightAlt"},
        {SDL_SCANCODE_PAGEUP, "PageUp"},
        {SDL_SCANCODE_PAGEDOWN, "PageDown"},
        {SDL_SCANCODE_HOME, "Home"},
        {SDL_SCANCODE_END, "End"},
        {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
        {SDL_SCANCODE_MINUS, "Minus"},
        {SDL_SCANCODE_EQUALS, "Equals"},
        {SDL_SCANCODE_COMMA, "Comma"},
        {SDL_SCANCODE_PERIOD, "Period"},
        {SDL_SCANCODE_SLASH, "Slash"},
        {SDL_SCANCODE_BACKSLASH, "Backslash"},
        {SDL_SCANCODE_SEMICOLON, "Semicolon"},
        {SDL_SCANCODE_APOSTROPHE, "Apostrophe"},
        {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"},
        {SDL_SCANCODE_RIGHTBRACKET, "RightBracket"},
        {SDL_SCANCODE_GRAVE, "Backquote"},
        {SDL_SCANCODE_KP_PLUS, "KeypadPlus"},
        {SDL_SCANCODE_KP_MINUS, "KeypadMinus"},
        {SDL_SCANCODE_KP_MULTIPLY, "KeypadMultiply"},
        {SDL_SCANCODE_KP_DIVIDE, "KeypadDivide"},
        {SDL_SCANCODE_KP_ENTER, "KeypadEnter"},
        {SDL_SCANCODE_KP_PERIOD, "KeypadPeriod"}};
    // The remaining keys form no useful range and are searched one by one. The names are string
    // literals, so the pointer returned stays valid.
    for (const auto& [named, name] : kNamed)
        if (named == code) return name;
    return nullptr;
}

// SDL's -32768..32767 as -1..1, as the device reports it.
float RawAxis(int16_t raw) {
    // The negative side has one step more than the positive, so each gets its own divisor and both
    // ends land exactly: 32767 gives 1, -32768 gives -1 and 0 stays 0.
    return raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
}

// RawAxis, with triggers 0..1. SDL's stick y grows downwards, ours upwards.
float NormaliseAxis(SDL_GameControllerAxis axis, int16_t raw) {
    float v = RawAxis(raw);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTY:
        case SDL_CONTROLLER_AXIS_RIGHTY:
            // A stick pushed fully up reads -32768 in SDL, which is -1 here and leaves as 1.
            return -v;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return std::max(v, 0.0f);
        default:
            return v;
    }
}

}  // namespace

Vec3 SdlInput::TiltAcceleration(float rollDegrees, float pitchDegrees) {
    return TiltStandIn::Acceleration(rollDegrees, pitchDegrees);
}

// Opens the first accelerometer that SDL can open; one that fails to open leaves sensor_ null and
// the loop goes on to the next. The choice is made once, and Poll and the tilt drag both go by it.
// Controllers and joysticks are not opened here, but as their added events come in through Poll.
SdlInput::SdlInput() {
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return;
    for (int i = 0; i < SDL_NumSensors() && sensor_ == nullptr; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
}

// Closes every handle this object opened. SDL must still be running at this point, so the object
// has to go before SDL_Quit.
SdlInput::~SdlInput() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller.handle);
    for (auto& [id, joystick] : joysticks_) SDL_JoystickClose(joystick);
    if (sensor_ != nullptr) SDL_SensorClose(sensor_);
}

// Keeps the pointer without owning the window, which must therefore outlive its use here. Null
// leaves the last sizes in force, and later resize events then change nothing.
void SdlInput::SetWindow(SDL_Window* window) {
    window_ = window;
    ReadViewSize();
}

// Sizes below 1 become 1, because WindowPointToPixels divides by the window's size and a window
// may report 0.
void SdlInput::SetViewSize(int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

// Runs when the window is set and again on each size change, so that the two sizes used for
// scaling belong together.
void SdlInput::ReadViewSize() {
    if (window_ == nullptr) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // A window without a GL surface reports no drawable: then points are pixels.
    if (dw <= 0 || dh <= 0) dw = ww, dh = wh;
    SetViewSize(ww, wh, dw, dh);
}

// Scales first and then flips y, since SDL counts down from the top. With an 800 x 600 window on a
// 1600 x 1200 drawable, the point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
Vec2 SdlInput::WindowPointToPixels(float x, float y) const {
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {x * sx, static_cast<float>(drawableHeight_) - y * sy};
}

// Fingers come as fractions of the window, so the window's size in points plays no part. On a 1600
// x 1200 drawable (0.25, 0.25) becomes (400, 900).
Vec2 SdlInput::NormalisedToPixels(float x, float y) const {
    return {x * static_cast<float>(drawableWidth_),
            (1.0f - y) * static_cast<float>(drawableHeight_)};
}

// Events go first, so a drag or a levelling click in this batch already counts in the acceleration
// set below.
void SdlInput::Poll(Input& input, double /*timeSeconds*/) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) HandleEvent(e, input);
    if (sensor_ != nullptr) {
        float v[3] = {0.0f, 0.0f, -SDL_STANDARD_GRAVITY};
        if (SDL_SensorGetData(sensor_, v, 3) == 0)
            // SDL reports the push that holds the device up; we report gravity's pull.
            input.SetAcceleration(Vec3{v[0], v[1], v[2]} * (-1.0f / SDL_STANDARD_GRAVITY));
    } else {
        // The axes as of the last frame: they are computed after the events are in.
        input.SetAcceleration(TiltStandIn::Reading(input, tiltRoll_, tiltPitch_));
    }
}

void SdlInput::HandleEvent(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_QUIT:
            // Only the window or the program being closed sets closed_, and nothing here clears it
            // again. Escape sets quit_ alone, which TakeQuitRequest can take back, so a caller can
            // tell the two apart.
            quit_ = closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = closed_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    ReadViewSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    ReleaseAllKeys(input);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key, input);
            break;
        case SDL_MOUSEMOTION:
            HandleMouseMotion(e.motion, input);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButton(e.button, input);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(e.tfinger, input);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For the added events `which` is a device index, for the removed, axis and button
            // events an instance id. The two are not interchangeable, so the Add methods translate
            // before they touch the maps.
            AddController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            RemoveController(e.cdevice.which, input);
            break;
        case SDL_JOYDEVICEADDED:
            AddJoystick(e.jdevice.which, input);
            break;
        case SDL_JOYDEVICEREMOVED:
            RemoveJoystick(e.jdevice.which, input);
            break;
        case SDL_JOYAXISMOTION:
            // A game controller's own joystick events arrive too: its id is not in the map.
            if (joysticks_.count(e.jaxis.which) > 0)
                input.JoystickAxis(e.jaxis.which, e.jaxis.axis, RawAxis(e.jaxis.value));
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Events from a controller that was not opened, or is already removed, are dropped.
            if (controllers_.count(e.caxis.which) == 0) break;
            auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            const char* name = SDL_GameControllerGetStringForAxis(axis);
            if (name != nullptr) input.SetControllerAxis(name, NormaliseAxis(axis, e.caxis.value));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            ControllerButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN,
                             input);
            break;
        default:
            break;
    }
}

// Sends one KeyDown per press and a KeyUp only for a key recorded in keysHeld_. A key let go after
// ReleaseAllKeys has already released it therefore sends nothing more.
void SdlInput::HandleKey(const SDL_KeyboardEvent& key, Input& input) {
    // Auto-repeat would otherwise look like fresh presses, and holding F11 would ask for full
    // screen again and again.
    if (key.repeat != 0) return;
    const char* name = KeyNameFor(key.keysym.scancode);
    if (name == nullptr) return;
    if (key.type == SDL_KEYDOWN) {
        // These three raise a request flag and still go on to Input as ordinary keys.
        if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) quit_ = true;
        if (key.keysym.scancode == SDL_SCANCODE_F11) fullscreenToggle_ = true;
        if (key.keysym.scancode == SDL_SCANCODE_F12) screenshotRequest_ = true;
        keysHeld_.insert(name);
        input.KeyDown(name);
    } else if (keysHeld_.erase(name) > 0) {
        input.KeyUp(name);
    }
}

// Moves the pointer for every motion, then the touch that the held left button stands for, and
// last the tilt while the right button drags.
void SdlInput::HandleMouseMotion(const SDL_MouseMotionEvent& motion, Input& input) {
    Vec2 p = WindowPointToPixels(static_cast<float>(motion.x), static_cast<float>(motion.y));
    input.PointerMove(p);
    if (motion.which == SDL_TOUCH_MOUSEID) return;  // the finger itself arrives as a touch
    // The id was allocated when the button went down and lives until it goes up, so the lookup
    // finds it without allocating.
    if (leftHeld_ && leftIsTouch_) input.TouchMove(FingerIdFor(kMouseFingerDevice, 0, false), p);
    // At 0.25 degrees a point, a drag of 40 points to the right adds 10 degrees of roll. Clamping
    // at each step means that dragging back from the limit takes effect at once, with no overshoot
    // to undo.
    if (tiltDragging_ && sensor_ == nullptr) {
        // Window points, not pixels, so the feel does not change with the screen's density.
        tiltRoll_ = std::clamp(tiltRoll_ + static_cast<float>(motion.xrel) * kTiltDegreesPerPoint,
                               -kMaxTiltDegrees, kMaxTiltDegrees);
        // Dragging up pushes the top edge away, as pushing a stick forward.
        tiltPitch_ = std::clamp(tiltPitch_ - static_cast<float>(motion.yrel) * kTiltDegreesPerPoint,
                                -kMaxTiltDegrees, kMaxTiltDegrees);
    }
}

void SdlInput::HandleMouseButton(const SDL_MouseButtonEvent& button, Input& input) {
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    Vec2 p = WindowPointToPixels(static_cast<float>(button.x), static_cast<float>(button.y));
    if (button.which == SDL_TOUCH_MOUSEID) {  // the finger itself arrives as a touch
        input.PointerMove(p);
        return;
    }
    if (button.button == SDL_BUTTON_LEFT) {
        input.PointerMove(p);
        // Only a change of state counts. The release that arrives after ReleaseAllKeys has ended
        // the press finds leftHeld_ false already and is ignored.
        if (leftHeld_ == down) return;
        leftHeld_ = down;
        // Settled at the press and kept until the release, so switching mouseAsTouch in between
        // cannot end a touch as a pointer button or the other way round.
        if (down) leftIsTouch_ = mouseAsTouch;
        // The UI takes touches and the pointer's button alike: one of them, never both, or a
        // click would count twice.
        if (!leftIsTouch_) {
            input.PointerButton(down);
        } else if (down) {
            input.TouchDown(FingerIdFor(kMouseFingerDevice, 0, true), p);
        } else {
            // TouchUp comes before the id is freed, since the id is looked up from the same entry.
            input.TouchUp(FingerIdFor(kMouseFingerDevice, 0, false), p);
            ReleaseFingerId(kMouseFingerDevice, 0);
        }
        return;
    }
    // Recorded even with a real accelerometer; the motion handler is what ignores the drag then.
    if (button.button == SDL_BUTTON_RIGHT) tiltDragging_ = down;
    if (button.button == SDL_BUTTON_MIDDLE && down) LevelTilt();
}

// Gives each finger its small id from down to up. The pointer is not moved here: SDL's mouse
// events made from touches do that in the mouse handlers.
void SdlInput::HandleFinger(const SDL_TouchFingerEvent& finger, Input& input) {
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's mouse-made touches: ours instead
    Vec2 p = NormalisedToPixels(finger.x, finger.y);
    switch (finger.type) {
        case SDL_FINGERDOWN:
            input.TouchDown(FingerIdFor(finger.touchId, finger.fingerId, true), p);
            break;
        case SDL_FINGERMOTION: {
            // A finger whose down was never seen here has no id, so its motion is dropped rather
            // than moving an unknown touch.
            int id = FingerIdFor(finger.touchId, finger.fingerId, false);
            if (id >= 0) input.TouchMove(id, p);
            break;
        }
        // HandleEvent passes on three finger types, so what is left here is SDL_FINGERUP.
        default: {
            int id = FingerIdFor(finger.touchId, finger.fingerId, false);
            if (id < 0) break;
            input.TouchUp(id, p);
            ReleaseFingerId(finger.touchId, finger.fingerId);
            break;
        }
    }
}

// Returns the id the finger already has, or else the lowest free one if allocate is set, or -1 if
// not. With 0 and 2 in use a new finger gets 1. Ids are reused once ReleaseFingerId has freed
// them, so they stay small however large SDL's own numbers are.
int SdlInput::FingerIdFor(int64_t device, int64_t finger, bool allocate) {
    auto key = std::make_pair(device, finger);
    auto it = fingerIds_.find(key);
    if (it != fingerIds_.end()) return it->second;
    if (!allocate) return -1;
    std::set<int> used;
    for (const auto& [k, id] : fingerIds_) used.insert(id);
    int id = 0;
    while (used.count(id) > 0) ++id;
    fingerIds_[key] = id;
    return id;
}

void SdlInput::ReleaseFingerId(int64_t device, int64_t finger) {
    fingerIds_.erase(std::make_pair(device, finger));
}

// Opens the controller once per instance id. A bad index gives a negative id, and a device already
// in the map is left alone, so a second announcement does not open it twice.
void SdlInput::AddController(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || controllers_.count(id) > 0) return;
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle != nullptr) controllers_[id].handle = handle;
}

// Forgets the controller first and then undoes what it had set in Input: its axes return to 0 and
// its held buttons are let go.
void SdlInput::RemoveController(SDL_JoystickID id, Input& input) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    // Taken out before the entry is erased, as the loop below still needs the names. With the
    // entry gone, the search for another holder sees just the controllers that remain.
    std::set<std::string> held = std::move(it->second.buttonsHeld);
    SDL_GameControllerClose(it->second.handle);
    controllers_.erase(it);
    // A pulled plug must not leave a stick deflected or a button held.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        input.SetControllerAxis(
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)), 0.0f);
    // Input knows buttons by name and not by controller, so if a second pad also holds "a", "a"
    // stays down.
    for (const std::string& button : held) {
        bool heldElsewhere =
            std::any_of(controllers_.begin(), controllers_.end(),
                        [&](const auto& c) { return c.second.buttonsHeld.count(button) > 0; });
        if (!heldElsewhere) input.ControllerButtonUp(button);
    }
}

// Tracks held buttons per controller but releases by name: with "a" down on two pads, letting go
// on the first sends nothing, and letting go on the second sends the ControllerButtonUp.
void SdlInput::ControllerButton(SDL_JoystickID id, uint8_t button, bool down, Input& input) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    const char* name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    // Paddles, "misc1" and the touchpad click have no key name.
    if (name == nullptr || Input::ControllerButtonKeyName(name).empty()) return;
    std::set<std::string>& held = it->second.buttonsHeld;
    if (down) {
        held.insert(name);
        input.ControllerButtonDown(name);
        return;
    }
    // A release with no recorded press is dropped.
    if (held.erase(name) == 0) return;
    bool heldElsewhere = std::any_of(controllers_.begin(), controllers_.end(), [&](const auto& c) {
        return c.second.buttonsHeld.count(name) > 0;
    });
    if (!heldElsewhere) input.ControllerButtonUp(name);
}

// Opens a plain joystick, announces it to Input and then sends where each axis stands. HandleEvent
// passes on axis motion only for ids in joysticks_, so the entry made here is what lets later
// movement through.
void SdlInput::AddJoystick(int deviceIndex, Input& input) {
    // Game controllers arrive as SDL_CONTROLLERDEVICEADDED as well and are read as such.
    if (SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || joysticks_.count(id) > 0) return;
    SDL_Joystick* handle = SDL_JoystickOpen(deviceIndex);
    if (handle == nullptr) return;
    joysticks_[id] = handle;
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(handle), guid, sizeof guid);
    const char* name = SDL_JoystickName(handle);
    // SDL returns a negative count on failure, which is taken as no axes.
    const int axes = std::max(SDL_JoystickNumAxes(handle), 0);
    // Comes before the axis values, so that Input has heard of the id and its axis count when they
    // arrive.
    input.JoystickAdded(id, guid, name != nullptr ? name : "Joystick", axes);
    // A stick held off centre as it is plugged in sends no motion until it moves.
    for (int a = 0; a < axes; ++a) {
        input.JoystickAxis(id, a, RawAxis(SDL_JoystickGetAxis(handle, a)));
    }
}

// Removal of a game controller raises this event too; its id is not in the map, so it ends here
// without a word to Input.
void SdlInput::RemoveJoystick(SDL_JoystickID id, Input& input) {
    auto it = joysticks_.find(id);
    if (it == joysticks_.end()) return;
    SDL_JoystickClose(it->second);
    joysticks_.erase(it);
    input.JoystickRemoved(id);
}

// Ends every key, drag and left-button press that began with the keyboard or mouse, as if each had
// been let go. Controller buttons are left as they are.
void SdlInput::ReleaseAllKeys(Input& input) {
    // Keys released while another window has the focus never arrive here.
    for (const std::string& key : keysHeld_) input.KeyUp(key);
    // Must be emptied, or a late key-up would be sent a second time.
    keysHeld_.clear();
    // Stops the drag but keeps the angle reached.
    tiltDragging_ = false;
    if (leftHeld_ && leftIsTouch_) {
        // A lost focus carries no mouse position, so the touch ends where the pointer was last.
        input.TouchUp(FingerIdFor(kMouseFingerDevice, 0, false), input.pointerPosition());
        ReleaseFingerId(kMouseFingerDevice, 0);
    } else if (leftHeld_) {
        input.PointerButton(false);
    }
    leftHeld_ = false;
}

}  // namespace aloft
