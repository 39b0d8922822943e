#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/devices/InputBindings.h"
#include "platform/devices/Joysticks.h"

namespace aloft {

// One raw input event that changed the input state, as a recording keeps it and a replay gives
// it back (Input::Apply). Values are the stored ones (clamped), so applying an event again
// leaves the same state.
struct InputEvent {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        ControllerAxis,  // index: the controller axis; a: the value
        TouchDown,       // index: the finger; a, b: the position
        TouchMove,
        TouchUp,
        TouchCancel,
        PointerMove,      // a, b
        PointerButton,    // down
        Acceleration,     // a, b, c
        AxisOverride,     // name, a
        AxisClear,        // name
        JoystickAdded,    // index: the device; name: its GUID; label: its name; count: axes
        JoystickAxis,     // index: the device; count: the axis; a: the raw value
        JoystickRemoved,  // index
    };
    InputEvent() = default;
    InputEvent(Kind k, std::string n = {}) : kind(k), name(std::move(n)) {}
    Kind kind = Kind::KeyDown;
    std::string name;  // the key (canonical) or the overridden axis
    std::string label;
    int index = 0;
    int count = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    bool down = false;
    bool operator==(const InputEvent&) const = default;
};

// This frame's input state: named axes, keys, touches, the pointer and the accelerometer.
// One per engine or scene; game components read it, one backend (SDL or a scripted timeline)
// feeds it raw events.
//
// One frame, as the engine runs it:
//   input.BeginFrame();                     // forget last frame's presses, releases and deltas
//   backend.Poll(input, timeSeconds);       // raw events of this frame
//   input.EndEvents(unscaledDeltaSeconds);  // axes from this frame's keys, sticks and overrides
//   ... components read input ...
// Keys, touches and the pointer answer as soon as their events arrive; axes change only in
// EndEvents, because key ramps need the frame's time step. The step is the unscaled frame time,
// so the controls still respond while the game is paused.
class Input {
public:
    enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
    struct Touch {
        int fingerId = 0;
        Vec2 position;       // screen pixels, origin bottom-left, y up
        Vec2 deltaPosition;  // movement since the previous frame (or since touch-down)
        TouchPhase phase = TouchPhase::Began;
    };

    // What a phone held upright in front of the pilot reports (gravity along the device's -y):
    // the attitude in which tilt steering reads no input before any calibration.
    static constexpr Vec3 kRestingAcceleration{0.0f, -1.0f, 0.0f};

    // --- Game-facing queries ---

    // -1..+1, 0 at rest; "Mouse X"/"Mouse Y" are pointer movement times the bindings' scale and
    // are not clamped. An unknown axis reads 0 and logs one warning per name.
    float GetAxis(const std::string& name) const;
    // A bound axis, a pointer axis, or one that a timeline currently overrides.
    bool HasAxis(const std::string& name) const;

    // Key names are case-insensitive (see CanonicalKeyName); an unknown name reads false and
    // logs one warning per name. A key pressed and released within one frame reads down and up
    // in that frame but not held.
    bool GetKey(std::string_view key) const;      // held
    bool GetKeyDown(std::string_view key) const;  // went down this frame
    bool GetKeyUp(std::string_view key) const;    // went up this frame
    // How many times it went down this frame: two quick presses can fall in one frame, and a
    // key that counts presses (a view change, a toggle) should see both.
    int GetKeyPresses(std::string_view key) const;

    // In the order the fingers went down. Ended and cancelled touches stay listed for the frame
    // in which they ended.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const;  // asserts on a bad index
    const std::vector<Touch>& touches() const { return touches_; }

    Vec3 acceleration() const { return acceleration_; }  // in g, device axes

    Vec2 pointerPosition() const { return pointerPosition_; }  // screen pixels, like touches
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerPressedThisFrame() const { return pointerPressed_; }
    bool pointerReleasedThisFrame() const { return pointerReleased_; }

    // --- Engine-facing frame steps ---

    // Clears pressed/released-this-frame and the pointer delta; Began and Moved touches become
    // Stationary, Ended and Canceled ones are removed.
    void BeginFrame();
    // Computes every axis from this frame's state. A negative step counts as 0.
    void EndEvents(float deltaSeconds);

    // --- Backend-facing raw events, between BeginFrame and EndEvents ---

    // Unknown key names are a programmer error (asserted, then ignored). A key already held does
    // not go down again, so key repeat is harmless.
    void KeyDown(std::string_view key);
    void KeyUp(std::string_view key);
    // "leftx", "lefty", "rightx", "righty" (-1..1, y up positive) and "lefttrigger",
    // "righttrigger" (0..1); values are clamped to those ranges.
    void SetControllerAxis(std::string_view axis, float value);
    // SDL game-controller button names ("a", "start", "dpup", ...); they act as the keys
    // "Pad A", "Pad Start", "Pad DpadUp", ... so bindings and GetKey can use them.
    void ControllerButtonDown(std::string_view button);
    void ControllerButtonUp(std::string_view button);

    // TouchDown for a finger already down is a move; move, up and cancel of a finger that is not
    // down are ignored.
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position);
    void TouchCancel(int fingerId);

    // The first move only places the pointer, so it never reads as a jump from the origin.
    void PointerMove(Vec2 position);
    void PointerButton(bool down);

    void SetAcceleration(Vec3 g);

    // The reading (g along the device's x or z) at which the game's tilt channels reach full
    // deflection: 1 / sensitivity, written by the game's pilot; 0 until then. The tilt stand-in
    // (TiltStandIn) tilts that far at a full axis.
    void SetTiltFullScale(float g) { tiltFullScale_ = g > 0.0f ? g : 0.0f; }
    float tiltFullScale() const { return tiltFullScale_; }

    // A plain joystick (not a game controller) plugged in, one of its axes (-1..1 as the device
    // reports it) and the device gone: see joysticks().
    void JoystickAdded(int id, const std::string& guid, const std::string& name, int axisCount);
    void JoystickAxis(int id, int axis, float raw);
    void JoystickRemoved(int id);

    // Forces an axis (a timeline's doing) until cleared; clamped to -1..1 except pointer axes.
    // Any name works, bound or not.
    void SetAxisOverride(std::string_view axis, float value);
    void ClearAxisOverride(std::string_view axis);

    // Told every raw event that changes the state, after the change (a recording's source);
    // events that change nothing (a held key pressed again, the same stick value) are not told.
    void SetEventSink(std::function<void(const InputEvent&)> sink) { sink_ = std::move(sink); }
    // Gives a told event back, as its raw call.
    void Apply(const InputEvent& event);

    void SetBindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }

    // The plain joysticks (a transmitter): the backend feeds their raw axes, the Controls screen
    // their profiles. While one is chosen, "Channel_1".."Channel_6" read its mapped channels
    // instead of their bindings (an override still wins), and exist even when unbound.
    Joysticks& joysticks() { return joysticks_; }
    const Joysticks& joysticks() const { return joysticks_; }

    // "a", "SPACE", "pageup" -> "A", "Space", "PageUp"; "" for a name that is not a key.
    static std::string CanonicalKeyName(std::string_view name);
    // SDL button name -> key name: "a" -> "Pad A"; "" for an unknown button.
    static std::string ControllerButtonKeyName(std::string_view button);

private:
    Touch* FindLiveTouch(int fingerId);
    std::string KeyForQuery(std::string_view key) const;

    InputBindings bindings_;
    Joysticks joysticks_;

    std::set<std::string, std::less<>> keysHeld_;
    std::map<std::string, int, std::less<>> keysDown_;  // presses this frame
    std::set<std::string, std::less<>> keysUp_;

    std::array<float, InputBindings::kControllerAxisCount> controllerAxes_{};

    std::vector<Touch> touches_;

    Vec2 pointerPosition_;
    Vec2 pointerDelta_;
    bool pointerPlaced_ = false;
    bool pointerHeld_ = false;
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;

    Vec3 acceleration_ = kRestingAcceleration;
    float tiltFullScale_ = 0.0f;

    // Per bound axis, in the bindings' order: what EndEvents needs, resolved once by
    // SetBindings so that a frame does no name lookups.
    struct AxisSlot {
        std::string name;
        int controllerIndex = -1;  // into controllerAxes_; -1 for none
        float keyPart = 0.0f;      // ramped key part
        float* value = nullptr;    // its entry in axisValues_
    };
    // The slots point into axisValues_, so a copy of the Input must not keep them: a copied
    // cache is empty and rebuilt at the copy's next EndEvents (key parts kept by name).
    struct AxisCache {
        std::vector<AxisSlot> slots;
        float* pointerX = nullptr;  // null until built
        float* pointerY = nullptr;
        // The bound ones of "Channel_1".."Channel_6"; null for one not bound.
        std::array<float*, JoystickProfile::kChannels> channels{};
        AxisCache() = default;
        AxisCache(AxisCache&&) = default;
        AxisCache& operator=(AxisCache&&) = default;
        AxisCache(const AxisCache& other) : slots(other.slots) {}
        AxisCache& operator=(const AxisCache& other) {
            slots = other.slots;
            pointerX = pointerY = nullptr;
            channels = {};
            return *this;
        }
    };
    void BuildAxisSlots();

    std::map<std::string, float, std::less<>> overrides_;
    // As of the last EndEvents: every bound axis, the pointer axes and the overridden names.
    // Entries stay put (std::map nodes do not move), so the slots point at them.
    std::map<std::string, float, std::less<>> axisValues_;
    AxisCache axisCache_;
    std::vector<std::string> overrideOnlyNames_;  // in axisValues_ only for an override

    mutable std::set<std::string, std::less<>> warnedNames_;
    std::function<void(const InputEvent&)> sink_;
    void Tell(InputEvent event) {
        if (sink_) sink_(event);
    }
};

}  // namespace aloft
