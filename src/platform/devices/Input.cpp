/*
 * Turns raw key, stick, touch, pointer and joystick events into the state that game code queries
 * each frame. BeginFrame drops last frame's one-frame state, the raw-event calls update the held
 * state, and EndEvents then combines keys, sticks, pointer movement, joystick channels and
 * overrides into axisValues_, which GetAxis reads. Keys and controller buttons share one set of
 * canonical names, so both end up in the same held, down and up containers. Later sources
 * overwrite earlier ones in EndEvents, so its order decides which wins. Changes are also passed to
 * an optional sink as InputEvents, and Apply feeds such events back through the same calls.
 */
#include "platform/devices/Input.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/core/Log.h"

namespace aloft {

namespace {

// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF, which a plain char holding a non-ASCII byte can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lower-case spelling -> canonical key name; built once, read-only afterwards.
const std::unordered_map<std::string, std::string>& KeyNameTable() {
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t;
        // The key is the lower-case form and the value the canonical one, so a canonical name
        // looks itself up: "pageup" and "PageUp" both give "PageUp". Events that carry canonical
        // names can therefore go through KeyDown again unchanged.
        auto add = [&t](const std::string& name) { t[Lower(name)] = name; };
        for (char c = 'A'; c <= 'Z'; ++c) add(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) {
            add(std::string(1, c));
            add("Keypad" + std::string(1, c));
        }
        for (int i = 1; i <= 12; ++i) add("F" + std::to_string(i));
        for (const char* name : {"Space",
                                 "Tab",
                                 "Return",
                                 "Escape",
                                 "Backspace",
                                 "Insert",
                                 "Delete",
                                 "Up",
                                 "Down",
                                 "Left",
                                 "Right",
                                 "LeftShift",
                                 "RightShift",
                                 "LeftCtrl",
                                 "RightCtrl",
                                 "LeftAlt",
                                 "RightAlt",
                                 "PageUp",
                                 "PageDown",
                                 "Home",
                                 "End",
                                 "CapsLock",
                                 "Minus",
                                 "Equals",
                                 "Comma",
                                 "Period",
                                 "Slash",
                                 "Backslash",
                                 "Semicolon",
                                 "Apostrophe",
                                 "LeftBracket",
                                 "RightBracket",
                                 "Backquote",
                                 "KeypadPlus",
                                 "KeypadMinus",
                                 "KeypadMultiply",
                                 "KeypadDivide",
                                 "KeypadEnter",
                                 "KeypadPeriod",
                                 "Pad A",
                                 "Pad B",
                                 "Pad X",
                                 "Pad Y",
                                 "Pad Back",
                                 "Pad Guide",
                                 "Pad Start",
                                 "Pad LeftStick",
                                 "Pad RightStick",
                                 "Pad LeftShoulder",
                                 "Pad RightShoulder",
                                 "Pad DpadUp",
                                 "Pad DpadDown",
                                 "Pad DpadLeft",
                                 "Pad DpadRight"})
            add(name);
        // Aliases lead to an existing canonical name, so they share its state: after
        // KeyDown("esc"), GetKey("Escape") is true.
        t["enter"] = "Return";
        t["esc"] = "Escape";
        return t;
    }();
    return table;
}

// SDL game-controller button names -> our key names.
const std::unordered_map<std::string, std::string>& ButtonTable() {
    // The "Pad " prefix keeps buttons apart from letter keys: button "a" becomes "Pad A", while
    // key "a" is "A". Every value here must also be in KeyNameTable, because KeyDown looks the
    // result up again.
    static const std::unordered_map<std::string, std::string> table = {
        {"a", "Pad A"},
        {"b", "Pad B"},
        {"x", "Pad X"},
        {"y", "Pad Y"},
        {"back", "Pad Back"},
        {"guide", "Pad Guide"},
        {"start", "Pad Start"},
        {"leftstick", "Pad LeftStick"},
        {"rightstick", "Pad RightStick"},
        {"leftshoulder", "Pad LeftShoulder"},
        {"rightshoulder", "Pad RightShoulder"},
        {"dpup", "Pad DpadUp"},
        {"dpdown", "Pad DpadDown"},
        {"dpleft", "Pad DpadLeft"},
        {"dpright", "Pad DpadRight"},
    };
    return table;
}

// One held key of the list is enough, and further held ones add nothing. An empty list is never
// held.
bool AnyHeld(const std::vector<std::string>& keys, const std::set<std::string, std::less<>>& held) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return held.count(k) > 0; });
}

// Lands exactly on the target instead of overshooting it. With maxDelta 0.3 and target 1, 0.5 goes
// to 0.8, and the remaining 0.2 is within one step, so the next call returns 1.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// |v| below the dead zone reads 0; the rest is stretched so that full deflection still reads 1.
float ApplyDeadZone(float v, float deadZone) {
    // With a dead zone of 0.2, a reading of -0.6 becomes (0.6 - 0.2) / 0.8 = 0.5 and gets its sign
    // back as -0.5. Subtracting first makes the output start from 0 at the edge instead of jumping
    // to 0.2. The dead zone has to stay below 1, since the divisor is 1 - deadZone.
    float magnitude = std::fabs(v);
    if (magnitude < deadZone) return 0.0f;
    return std::copysign((magnitude - deadZone) / (1.0f - deadZone), v);
}

// Channel names count from 1, while the arrays that hold channels count from 0.
bool IsChannelAxis(std::string_view name) {
    for (int n = 1; n <= JoystickProfile::kChannels; ++n)
        if (name == Joysticks::ChannelAxisName(n)) return true;
    return false;
}

}  // namespace

// The empty result doubles as "not a key"; callers test for it before storing anything.
std::string Input::CanonicalKeyName(std::string_view name) {
    const auto& table = KeyNameTable();
    auto it = table.find(Lower(name));
    return it == table.end() ? std::string() : it->second;
}

std::string Input::ControllerButtonKeyName(std::string_view button) {
    const auto& table = ButtonTable();
    auto it = table.find(Lower(button));
    return it == table.end() ? std::string() : it->second;
}

// --- Queries ---

float Input::GetAxis(const std::string& name) const {
    // Values come from the last EndEvents, so an event or override that arrived since then does
    // not show yet.
    auto it = axisValues_.find(name);
    if (it != axisValues_.end()) return it->second;
    // An axis that exists but has not been computed yet, such as a bound one before the first
    // EndEvents, reads 0 without a warning. The insert succeeds only for a new name, which limits
    // the log to one line per name. The "axis:" prefix keeps axis names apart from key names in
    // the shared set.
    if (!HasAxis(name) && warnedNames_.insert("axis:" + name).second)
        Log::Warning(Str() << "Input: no axis named \"" << name << "\" (reads 0)");
    return 0.0f;
}

// Asks the bindings, overrides and joysticks directly rather than axisValues_, so the answer
// changes at once, ahead of the values, which wait for EndEvents.
bool Input::HasAxis(const std::string& name) const {
    return InputBindings::IsPointerAxis(name) || bindings_.FindAxis(name) != nullptr ||
           overrides_.count(name) > 0 || (IsChannelAxis(name) && joysticks_.chosen());
}

// An unknown name comes back empty. KeyDown and KeyUp never store an empty name, so the callers'
// lookups then find nothing and need no check of their own.
std::string Input::KeyForQuery(std::string_view key) const {
    std::string canonical = CanonicalKeyName(key);
    if (canonical.empty() && warnedNames_.insert("key:" + std::string(key)).second)
        Log::Warning(Str() << "Input: no key named \"" << key << "\" (reads not pressed)");
    return canonical;
}

bool Input::GetKey(std::string_view key) const {
    return keysHeld_.count(KeyForQuery(key)) > 0;
}
bool Input::GetKeyDown(std::string_view key) const {
    // Entries in keysDown_ are created only by counting a press, so being present means at least
    // one press this frame.
    return keysDown_.count(KeyForQuery(key)) > 0;
}
int Input::GetKeyPresses(std::string_view key) const {
    auto it = keysDown_.find(KeyForQuery(key));
    return it == keysDown_.end() ? 0 : it->second;
}
bool Input::GetKeyUp(std::string_view key) const {
    return keysUp_.count(KeyForQuery(key)) > 0;
}

const Input::Touch& Input::GetTouch(int index) const {
    // The reference points into touches_, so do not keep it across a TouchDown or BeginFrame,
    // which can move or remove entries.
    assert(index >= 0 && index < touchCount() && "GetTouch: check touchCount() first");
    return touches_[static_cast<size_t>(index)];
}

// --- Frame steps ---

void Input::BeginFrame() {
    // keysHeld_ is left alone: a key stays held across frames until its KeyUp.
    keysDown_.clear();
    keysUp_.clear();
    // Finished touches must go before the loop below, which marks whatever is left as Stationary;
    // in the other order an ended touch would turn live again and never leave the list.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2::Zero();
    }
    pointerDelta_ = Vec2::Zero();
    pointerPressed_ = false;
    pointerReleased_ = false;
}

void Input::EndEvents(float deltaSeconds) {
    // A null pointerX marks the cache as unusable: never built, emptied by SetBindings, or
    // belonging to a fresh copy of an Input. Building it here keeps slots and bindings_.axes() the
    // same length and order, which the shared index below relies on.
    if (!axisCache_.pointerX) BuildAxisSlots();
    float dt = std::max(deltaSeconds, 0.0f);
    const std::vector<InputBindings::Axis>& axes = bindings_.axes();
    for (size_t i = 0; i < axes.size(); ++i) {
        const InputBindings::Axis& axis = axes[i];
        AxisSlot& slot = axisCache_.slots[i];
        float target = 0.0f;
        // Opposite keys held together cancel to 0. With nothing held the target is already 0, so
        // the lookups are skipped.
        if (!keysHeld_.empty())
            target = (AnyHeld(axis.positive, keysHeld_) ? 1.0f : 0.0f) -
                     (AnyHeld(axis.negative, keysHeld_) ? 1.0f : 0.0f);
        // A reference into the slot, because the ramp continues from this value next frame. Only
        // the key part is kept, so a stick or an override never disturbs the ramp.
        float& keyPart = slot.keyPart;
        if (axis.keyRate > 0.0f) {
            // Snap drops the old deflection when the opposite key is pressed. At 0.8 with target
            // -1, the product is negative, so the ramp restarts from 0; with a rate of 3 and a
            // step of 0.1 s this frame gives -0.3 instead of 0.5. Releasing the key makes the
            // product 0, so the axis still eases back to centre.
            if (axis.snap && keyPart * target < 0.0f) keyPart = 0.0f;
            keyPart = MoveTowards(keyPart, target, axis.keyRate * dt);
        } else {
            // Without a positive rate there is no ramp: the key part follows the keys within the
            // same frame.
            keyPart = target;
        }
        float controllerPart = 0.0f;
        // The index is -1 when the axis has no controller axis, and the controller part then stays
        // 0.
        if (slot.controllerIndex >= 0) {
            controllerPart = ApplyDeadZone(
                controllerAxes_[static_cast<size_t>(slot.controllerIndex)], axis.deadZone);
            if (axis.invert) controllerPart = -controllerPart;
        }
        // Ties go to the keys, so a key press always shows against a stick at the same deflection.
        float value = std::fabs(controllerPart) > std::fabs(keyPart) ? controllerPart : keyPart;
        *slot.value = std::clamp(value, -1.0f, 1.0f);
    }
    *axisCache_.pointerX = pointerDelta_.x * bindings_.pointerScale();
    *axisCache_.pointerY = pointerDelta_.y * bindings_.pointerScale();
    // A name that only an override put here leaves with the override.
    std::erase_if(overrideOnlyNames_, [this](const std::string& name) {
        // Runs before the channel and override steps below. A channel name erased here is written
        // again by a chosen joystick in the same frame, so clearing its override leaves no gap.
        if (overrides_.count(name) > 0) return false;
        axisValues_.erase(name);
        return true;
    });
    // The chosen joystick owns the channels: its mapping is the pilot's, a stick's binding is not.
    // An unbound channel exists only while a joystick is chosen (or a timeline overrides it).
    const Joysticks::Device* joystick = joysticks_.chosen();
    // A bound channel is written through its slot pointer, replacing what the binding loop
    // computed above. An unbound one has no slot and is added by name.
    for (int n = 1; n <= JoystickProfile::kChannels; ++n) {
        float* bound = axisCache_.channels[static_cast<size_t>(n - 1)];
        if (joystick) {
            const float v = joystick->profile.ChannelValue(n, joystick->raw);
            if (bound)
                *bound = v;
            else
                axisValues_.insert_or_assign(Joysticks::ChannelAxisName(n), v);
        } else if (!bound && overrides_.count(Joysticks::ChannelAxisName(n)) == 0) {
            // Removes what an earlier chosen joystick left behind; otherwise GetAxis would keep
            // returning its last channel value. An overridden channel is spared, since the loop
            // below sets it anyway.
            axisValues_.erase(Joysticks::ChannelAxisName(n));
        }
    }
    // Overrides go last so that they win over bindings, pointer movement and joystick channels.
    // Names that had no entry are remembered, to be erased once their override is gone; the others
    // need no cleanup, as the steps above recompute or remove them every frame.
    for (const auto& [name, value] : overrides_) {
        auto [it, added] = axisValues_.try_emplace(name, value);
        if (added)
            overrideOnlyNames_.push_back(name);
        else
            it->second = value;
    }
}

// Resolves names to indexes and pointers once, so that the bound axes need no name lookup per
// frame. The old slots' value pointers are not followed here, as they may point at cleared entries
// or, after a copy, into another Input; only their names and key parts are used.
void Input::BuildAxisSlots() {
    // Key parts carry over for axes that stay bound.
    std::map<std::string, float, std::less<>> keyParts;
    for (const AxisSlot& old : axisCache_.slots) keyParts[old.name] = old.keyPart;
    axisValues_.clear();
    // Has to be cleared together with axisValues_. A name left over from an old override could
    // meanwhile have become a bound axis, and erasing it later would leave that axis's slot
    // pointing at a freed entry. Overrides still in force are recorded again at the end of
    // EndEvents.
    overrideOnlyNames_.clear();
    std::vector<AxisSlot> slots;
    for (const InputBindings::Axis& axis : bindings_.axes()) {
        AxisSlot slot;
        slot.name = axis.name;
        slot.controllerIndex = InputBindings::ControllerAxisIndex(axis.controllerAxis);
        if (auto it = keyParts.find(axis.name); it != keyParts.end()) slot.keyPart = it->second;
        // operator[] creates the entry at 0 if needed, and its address holds until that entry is
        // erased. Code that erases from axisValues_ must therefore spare every name a slot, a
        // bound channel or a pointer axis uses.
        slot.value = &axisValues_[axis.name];
        slots.push_back(std::move(slot));
    }
    axisCache_.slots = std::move(slots);
    for (int n = 1; n <= JoystickProfile::kChannels; ++n) {
        const std::string& name = Joysticks::ChannelAxisName(n);
        const size_t i = static_cast<size_t>(n - 1);
        // The bindings are asked first because operator[] would create an entry, and an unbound
        // channel must not have one. A bound channel shares the entry of its axis slot.
        axisCache_.channels[i] = bindings_.FindAxis(name) ? &axisValues_[name] : nullptr;
    }
    // Set at the end, since a non-null pointerX is what tells EndEvents that the cache is
    // complete.
    axisCache_.pointerX = &axisValues_[InputBindings::kPointerAxisX];
    axisCache_.pointerY = &axisValues_[InputBindings::kPointerAxisY];
}

// --- Raw events ---

namespace {

// Compares bits rather than values: 0 and -0 count as different, so a replay restores the exact
// stored value, and a NaN equals the same NaN, so repeating it is not told as a change each time.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void Input::KeyDown(std::string_view key) {
    std::string canonical = CanonicalKeyName(key);
    assert(!canonical.empty() && "KeyDown: unknown key name");
    if (canonical.empty()) return;
    // Key repeat stops here, before the press is counted or told. Down, up and down again within
    // one frame passes twice and makes the count 2.
    if (!keysHeld_.insert(canonical).second) return;
    ++keysDown_[canonical];
    // The name is moved into the event, so this has to come after the containers have used it.
    if (sink_) Tell({InputEvent::Kind::KeyDown, std::move(canonical)});
}

void Input::KeyUp(std::string_view key) {
    std::string canonical = CanonicalKeyName(key);
    assert(!canonical.empty() && "KeyUp: unknown key name");
    // A release without a press is ignored, so keysUp_ only gets keys that were really held. An
    // unknown name is empty, is never in keysHeld_, and ends here as well when asserts are off.
    auto it = keysHeld_.find(canonical);
    if (it == keysHeld_.end()) return;
    keysHeld_.erase(it);
    keysUp_.insert(canonical);
    if (sink_) Tell({InputEvent::Kind::KeyUp, std::move(canonical)});
}

void Input::SetControllerAxis(std::string_view axis, float value) {
    int index = InputBindings::ControllerAxisIndex(axis);
    assert(index >= 0 && "SetControllerAxis: unknown controller axis");
    // std::clamp would let a NaN through, so it is refused here and the last good value stays.
    if (index < 0 || std::isnan(value)) return;
    float low = InputBindings::IsTriggerAxis(index) ? 0.0f : -1.0f;
    float& stored = controllerAxes_[static_cast<size_t>(index)];
    // A trigger reading of -0.3 is stored as 0, a stick reading of 1.2 as 1. Comparing after
    // clamping means a stick that moves from 1.1 to 1.2 changes nothing and is not told.
    const float clamped = std::clamp(value, low, 1.0f);
    if (SameBits(stored, clamped)) return;
    stored = clamped;
    if (sink_) {
        InputEvent e{InputEvent::Kind::ControllerAxis};
        e.index = index;
        e.a = clamped;
        Tell(std::move(e));
    }
}

// Goes on through KeyDown, so a button gets the same repeat check and is told as a KeyDown of its
// "Pad ..." key. That is why InputEvent has no kind for buttons.
void Input::ControllerButtonDown(std::string_view button) {
    std::string key = ControllerButtonKeyName(button);
    assert(!key.empty() && "ControllerButtonDown: unknown button");
    if (!key.empty()) KeyDown(key);
}

void Input::ControllerButtonUp(std::string_view button) {
    std::string key = ControllerButtonKeyName(button);
    assert(!key.empty() && "ControllerButtonUp: unknown button");
    if (!key.empty()) KeyUp(key);
}

// A finger can be listed more than once in a frame, as ended touches stay until BeginFrame. At
// most one entry per finger is live, because TouchDown adds one only when this finds none.
Input::Touch* Input::FindLiveTouch(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended &&
            t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

namespace {

InputEvent TouchEvent(InputEvent::Kind kind, int fingerId, Vec2 position) {
    InputEvent e{kind};
    e.index = fingerId;
    e.a = position.x;
    e.b = position.y;
    return e;
}

}  // namespace

void Input::TouchDown(int fingerId, Vec2 position) {
    if (FindLiveTouch(fingerId) != nullptr) {
        // The sink then hears a TouchMove, or nothing if the position is the same, instead of a
        // second TouchDown.
        TouchMove(fingerId, position);
        return;
    }
    // A finger that ended earlier this frame comes back as a new entry after the ended one.
    touches_.push_back(Touch{fingerId, position, Vec2::Zero(), TouchPhase::Began});
    if (sink_) Tell(TouchEvent(InputEvent::Kind::TouchDown, fingerId, position));
}

void Input::TouchMove(int fingerId, Vec2 position) {
    Touch* t = FindLiveTouch(fingerId);
    if (t == nullptr || position == t->position) return;
    // Movements within a frame add up: from x = 10 to 13 and then 17, the delta is 7. It must be
    // added before the position is replaced.
    t->deltaPosition += position - t->position;
    t->position = position;
    // Began is kept for the whole frame of the touch-down, so a finger that lands and moves at
    // once is still seen as new.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    if (sink_) Tell(TouchEvent(InputEvent::Kind::TouchMove, fingerId, position));
}

void Input::TouchUp(int fingerId, Vec2 position) {
    Touch* t = FindLiveTouch(fingerId);
    if (t == nullptr) return;
    // The last stretch of movement counts too, so a quick swipe keeps its full delta in the frame
    // in which it ends.
    t->deltaPosition += position - t->position;
    t->position = position;
    t->phase = TouchPhase::Ended;
    if (sink_) Tell(TouchEvent(InputEvent::Kind::TouchUp, fingerId, position));
}

// Takes no position: the touch keeps its last one, and the zero position in the told event is not
// read by Apply.
void Input::TouchCancel(int fingerId) {
    Touch* t = FindLiveTouch(fingerId);
    if (t == nullptr) return;
    t->phase = TouchPhase::Canceled;
    if (sink_) Tell(TouchEvent(InputEvent::Kind::TouchCancel, fingerId, Vec2::Zero()));
}

void Input::PointerMove(Vec2 position) {
    // The first move is let through even if it equals the initial position, because it still
    // changes pointerPlaced_.
    if (pointerPlaced_ && SameBits(position.x, pointerPosition_.x) &&
        SameBits(position.y, pointerPosition_.y))
        return;
    // Adds up over several moves in one frame; EndEvents scales the sum into the pointer axes.
    if (pointerPlaced_) pointerDelta_ += position - pointerPosition_;
    pointerPosition_ = position;
    pointerPlaced_ = true;
    if (sink_) Tell(TouchEvent(InputEvent::Kind::PointerMove, 0, position));
}

void Input::PointerButton(bool down) {
    // Passes only real changes. A press and release within one frame set both flags, so the click
    // can be seen although pointerHeld_ is already false again.
    if (down == pointerHeld_) return;
    pointerHeld_ = down;
    (down ? pointerPressed_ : pointerReleased_) = true;
    if (sink_) {
        InputEvent e{InputEvent::Kind::PointerButton};
        e.down = down;
        Tell(std::move(e));
    }
}

void Input::SetAcceleration(Vec3 g) {
    if (SameBits(g.x, acceleration_.x) && SameBits(g.y, acceleration_.y) &&
        SameBits(g.z, acceleration_.z))
        return;
    acceleration_ = g;
    if (sink_) {
        InputEvent e{InputEvent::Kind::Acceleration};
        e.a = g.x;
        e.b = g.y;
        e.c = g.z;
        Tell(std::move(e));
    }
}

void Input::JoystickAdded(int id, const std::string& guid, const std::string& name, int axisCount) {
    joysticks_.Add(id, guid, name, axisCount);
    if (sink_) {
        InputEvent e{InputEvent::Kind::JoystickAdded, guid};
        e.label = name;
        e.index = id;
        e.count = axisCount;
        Tell(std::move(e));
    }
}

void Input::JoystickAxis(int id, int axis, float raw) {
    // The event carries the raw reading. The profile's mapping is applied in EndEvents, so a
    // replay under a different profile gives different channel values.
    joysticks_.SetAxis(id, axis, raw);
    if (sink_) {
        InputEvent e{InputEvent::Kind::JoystickAxis};
        e.index = id;
        e.count = axis;
        e.a = raw;
        Tell(std::move(e));
    }
}

void Input::JoystickRemoved(int id) {
    joysticks_.Remove(id);
    if (sink_) {
        InputEvent e{InputEvent::Kind::JoystickRemoved};
        e.index = id;
        Tell(std::move(e));
    }
}

void Input::SetAxisOverride(std::string_view axis, float value) {
    // Refusing a NaN leaves an earlier override of the same axis in force.
    if (std::isnan(value)) return;
    // An override of 1.5 on an ordinary axis is held as 1, but 12 on a pointer axis stays 12,
    // since pointer movement has no fixed range. The pointer scale is not applied to it.
    if (!InputBindings::IsPointerAxis(axis)) value = std::clamp(value, -1.0f, 1.0f);
    auto it = overrides_.find(axis);
    if (it != overrides_.end()) {
        if (SameBits(it->second, value)) return;
        it->second = value;
    } else {
        overrides_.emplace(std::string(axis), value);
    }
    if (sink_) {
        InputEvent e{InputEvent::Kind::AxisOverride, std::string(axis)};
        e.a = value;
        Tell(std::move(e));
    }
}

// Only the request is removed here. GetAxis keeps returning the forced value until the next
// EndEvents recomputes the axis or erases its name.
void Input::ClearAxisOverride(std::string_view axis) {
    auto it = overrides_.find(axis);
    if (it == overrides_.end()) return;
    overrides_.erase(it);
    if (sink_) Tell({InputEvent::Kind::AxisClear, std::string(axis)});
}

// Replays through the public raw calls, so their checks apply again and a sink set on this Input
// is told about the changes. Like those calls, it belongs between BeginFrame and EndEvents.
void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown:
            KeyDown(e.name);
            break;
        case K::KeyUp:
            KeyUp(e.name);
            break;
        case K::ControllerAxis:
            // The index has to be turned back into a name for SetControllerAxis, so one outside
            // the range is dropped first.
            if (e.index >= 0 && e.index < InputBindings::kControllerAxisCount)
                SetControllerAxis(InputBindings::ControllerAxisName(e.index), e.a);
            break;
        case K::TouchDown:
            TouchDown(e.index, {e.a, e.b});
            break;
        case K::TouchMove:
            TouchMove(e.index, {e.a, e.b});
            break;
        case K::TouchUp:
            TouchUp(e.index, {e.a, e.b});
            break;
        case K::TouchCancel:
            TouchCancel(e.index);
            break;
        case K::PointerMove:
            PointerMove({e.a, e.b});
            break;
        case K::PointerButton:
            PointerButton(e.down);
            break;
        case K::Acceleration:
            SetAcceleration({e.a, e.b, e.c});
            break;
        case K::AxisOverride:
            SetAxisOverride(e.name, e.a);
            break;
        case K::AxisClear:
            ClearAxisOverride(e.name);
            break;
        case K::JoystickAdded:
            JoystickAdded(e.index, e.name, e.label, e.count);
            break;
        case K::JoystickAxis:
            JoystickAxis(e.index, e.count, e.a);
            break;
        case K::JoystickRemoved:
            JoystickRemoved(e.index);
            break;
    }
}

// Held keys, controller values, overrides and joysticks are untouched. Until the next EndEvents,
// GetAxis answers with values computed under the old bindings; the rebuild then carries the key
// ramps over by axis name.
void Input::SetBindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    axisCache_.pointerX = nullptr;  // the slots are rebuilt at the next EndEvents
}

}  // namespace aloft
