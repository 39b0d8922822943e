/*
 * Plays a JSON timeline as if it were an input device. Parser checks the whole document before
 * anything runs and sorts its entries by time into two lists: input events, which Poll applies to
 * an Input, and "set" or "call" scene events, which TakeDueSceneEvents hands to its caller. Each
 * list has its own cursor that only moves forward, so an event is delivered once and going back in
 * time replays nothing. Axis events leave a script behind that Poll evaluates again on each call
 * until a release removes it, while the other input events act once, apart from the delayed
 * release of a tap.
 */
#include "platform/devices/ScriptedInput.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <set>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/InputBindings.h"

namespace aloft {

namespace {

// An event names its kind by having exactly one of these as a field. A new kind also needs its own
// branch in Entry, whose last else takes whatever is left as an accelerometer event.
constexpr std::string_view kEventKinds[] = {"axis",    "key",           "controller", "touch",
                                            "pointer", "accelerometer", "set",        "call"};

// A template so that it accepts both the kEventKinds array and the initializer lists of
// CheckFields.
template <typename Names>
std::string JoinNames(const Names& names) {
    std::string out;
    for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

}  // namespace

// Checks a timeline document and turns it into events; every error names the JSON path.
class ScriptedInput::Parser {
public:
    // Keeps a reference to the bindings, so they must outlive the parser. FromFile and FromText
    // use it as a temporary within one statement.
    Parser(std::string file, const InputBindings& bindings)
        : file_(std::move(file)), bindings_(bindings) {}

    // Appends to the lists of out and sorts them at the end, so the document may give its events
    // in any order.
    void Document(const Json& doc, ScriptedInput& out) {
        if (!doc.is_object())
            Fail("", "expected a timeline object {\"events\": [...]}, got " + JsonKindName(doc));
        CheckFields(doc, "", {"events"});
        if (!doc.contains("events")) Fail("", "missing field \"events\" (an array of events)");
        const Json& events = doc["events"];
        if (!events.is_array())
            Fail("/events", "expected an array of events, got " + JsonKindName(events));
        for (size_t i = 0; i < events.size(); ++i)
            Entry(events[i], JsonPathJoin("/events", i), out);
        // Poll and TakeDueSceneEvents stop at the first event that is not yet due, so both lists
        // must be in time order. The sort has to be stable: a touch "down" and "up" both at time
        // 1.0 must play in the order they were written, or the "up" would arrive for a finger that
        // is not down and be ignored.
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort(out.events_.begin(), out.events_.end(), byTime);
        std::stable_sort(out.sceneEvents_.begin(), out.sceneEvents_.end(), byTime);
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw LoadError(file_, path, message);
    }

    void CheckFields(const Json& object, const std::string& path,
                     std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                Fail(JsonPathJoin(path, key),
                     "unknown field \"" + key + "\" (expected one of: " + JoinNames(allowed) + ")");
        }
    }

    // Returns a reference into the document, valid as long as the document is. Presence is checked
    // first because a const object cannot create a missing member on lookup.
    const Json& Field(const Json& e, const std::string& path, const char* name,
                      const char* what) const {
        if (!e.contains(name))
            Fail(path, std::string("missing field \"") + name + "\" (" + what + ")");
        return e[name];
    }

    // Stays in double, which keeps event and ramp times at full precision; values meant for a
    // float go through Float.
    double Number(const Json& v, const std::string& path, const char* what) const {
        if (!v.is_number())
            Fail(path, std::string("expected ") + what + ", got " + JsonKindName(v));
        return v.get<double>();
    }

    // A number bound for a float: beyond its range it would become infinity.
    float Float(const Json& v, const std::string& path, const char* what) const {
        double d = Number(v, path, what);
        // The test is made in double, before the cast. 3e38 passes, while 1e39 and -1e39 fail.
        if (std::fabs(d) > static_cast<double>(FLT_MAX))
            Fail(path, "number " + JsonExcerpt(v) + " is beyond the range of a float");
        return static_cast<float>(d);
    }

    bool Bool(const Json& v, const std::string& path) const {
        if (!v.is_boolean()) Fail(path, "expected true or false, got " + JsonKindName(v));
        return v.get<bool>();
    }

    std::string Name(const Json& v, const std::string& path, const char* what) const {
        if (!v.is_string() || v.get<std::string>().empty())
            Fail(path,
                 std::string("expected ") + what + " (a non-empty string), got " + JsonKindName(v));
        return v.get<std::string>();
    }

    // Demands exactly count elements, so [1, 2, 3] is no screen position. A wrong length or type
    // is reported for the whole array, but a number out of range is reported at its own element.
    std::vector<float> Numbers(const Json& v, const std::string& path, size_t count,
                               const char* what) const {
        if (!v.is_array() || v.size() != count ||
            !std::all_of(v.begin(), v.end(), [](const Json& n) { return n.is_number(); }))
            Fail(path, std::string("expected ") + what);
        std::vector<float> out;
        for (size_t i = 0; i < v.size(); ++i)
            out.push_back(Float(v[i], JsonPathJoin(path, i), "a number"));
        return out;
    }

    Vec2 Position(const Json& v, const std::string& path) const {
        auto n = Numbers(v, path, 2, "a screen position [x, y] in pixels");
        return {n[0], n[1]};
    }

    void Entry(const Json& e, const std::string& path, ScriptedInput& out) {
        if (!e.is_object()) Fail(path, "expected an event (an object), got " + JsonKindName(e));
        std::string_view kind;
        // The loop goes on after the first match so that an event with two kinds, such as "key"
        // and "touch", is refused instead of being read as whichever is listed first.
        for (std::string_view k : kEventKinds) {
            if (!e.contains(k)) continue;
            if (!kind.empty())
                Fail(path, "an event has one kind, this one has both \"" + std::string(kind) +
                               "\" and \"" + std::string(k) + "\"");
            kind = k;
        }
        if (kind.empty()) Fail(path, "expected an event with one of: " + JoinNames(kEventKinds));

        std::string timePath = JsonPathJoin(path, "time");
        double time =
            Number(Field(e, path, "time", "seconds from the start"), timePath, "a time in seconds");
        // The negated comparison also catches NaN, which would break the ordering that the sort by
        // time needs.
        if (!(time >= 0.0) || !std::isfinite(time))
            Fail(timePath, "expected a time in seconds, 0 or more");

        // Scene events act on components, not on the Input, so they go to a list of their own.
        // SceneEventEntry does not read the time, which is why it is filled in after the push.
        if (kind == "set" || kind == "call") {
            out.sceneEvents_.push_back(SceneEventEntry(e, path, kind == "set"));
            out.sceneEvents_.back().time = time;
            return;
        }
        Event event;
        event.time = time;
        if (kind == "axis")
            AxisEntry(e, path, event);
        else if (kind == "key")
            KeyEntry(e, path, event);
        else if (kind == "controller")
            ControllerEntry(e, path, event);
        else if (kind == "touch")
            TouchEntry(e, path, event);
        else if (kind == "pointer")
            PointerEntry(e, path, event);
        else
            AccelerometerEntry(e, path, event);
        out.events_.push_back(std::move(event));
    }

    // Takes one of two forms: a value with an optional ramp, or a release that ends the script.
    // Mixing the two is an error.
    void AxisEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "axis", "value", "ramp", "release"});
        event.kind = Event::Kind::Axis;
        event.name = Name(e["axis"], JsonPathJoin(path, "axis"), "an axis name");
        if (e.contains("release")) {
            std::string p = JsonPathJoin(path, "release");
            // "release": false is refused, as it would be neither a release nor a value.
            if (!Bool(e["release"], p)) Fail(p, "expected true (leave out release to set a value)");
            if (e.contains("value") || e.contains("ramp"))
                Fail(p, "a release takes no value or ramp");
            event.release = true;
        } else {
            // Only the float range is checked here. Input::SetAxisOverride does the clamping to
            // -1..1 and exempts pointer axes from it.
            event.value = Float(Field(e, path, "value", "the axis value, or release: true"),
                                JsonPathJoin(path, "value"), "an axis value");
            if (e.contains("ramp")) {
                std::string p = JsonPathJoin(path, "ramp");
                event.rampSeconds = Number(e["ramp"], p, "a ramp time in seconds");
                // A ramp of 0 is valid and means an immediate jump, which ValueAt handles without
                // dividing.
                if (!(event.rampSeconds >= 0.0) || !std::isfinite(event.rampSeconds))
                    Fail(p, "expected a ramp time in seconds, 0 or more");
            }
        }
        // Only a warning, because an override works for names that are not bound. The insert comes
        // last in the condition, so only unknown names are recorded, and its result limits the
        // warning to one per name in a document.
        if (bindings_.FindAxis(event.name) == nullptr &&
            !InputBindings::IsPointerAxis(event.name) && warnedAxes_.insert(event.name).second)
            Log::Warning(Str() << file_ << ": at " << path << ": axis \"" << event.name
                               << "\" is not in the input bindings (the scene must define it)");
    }

    void KeyEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "key", "down", "tap"});
        event.kind = Event::Kind::Key;
        std::string keyPath = JsonPathJoin(path, "key");
        std::string key = Name(e["key"], keyPath, "a key name");
        // Resolved while loading, so a bad name fails with its JSON path instead of reaching
        // Input::KeyDown, which treats unknown names as a programmer error.
        event.name = Input::CanonicalKeyName(key);
        if (event.name.empty())
            Fail(keyPath,
                 "unknown key \"" + key +
                     "\" (expected a key name such as \"A\", \"Space\", \"Up\", \"LeftShift\", "
                     "\"F1\", \"Keypad0\" or \"Pad A\")");
        // The two flags are equal when both fields are present or both are missing, so one
        // comparison refuses either case.
        if (e.contains("down") == e.contains("tap"))
            Fail(path, "a key event needs exactly one of \"down\": true/false or \"tap\": true");
        if (e.contains("tap")) {
            std::string p = JsonPathJoin(path, "tap");
            if (!Bool(e["tap"], p)) Fail(p, "expected true (use down for holding a key)");
            event.tap = true;
        } else {
            event.down = Bool(e["down"], JsonPathJoin(path, "down"));
        }
    }

    void ControllerEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "controller", "value"});
        event.kind = Event::Kind::Controller;
        std::string namePath = JsonPathJoin(path, "controller");
        int index = e["controller"].is_string()
                        ? InputBindings::ControllerAxisIndex(e["controller"].get<std::string>())
                        : -1;
        if (index < 0)
            Fail(namePath,
                 "expected one of leftx, lefty, rightx, righty, lefttrigger, righttrigger");
        event.name = InputBindings::ControllerAxisName(index);
        std::string valuePath = JsonPathJoin(path, "value");
        // Triggers start at 0 and sticks at -1, so -0.5 is valid for "leftx" but not for
        // "lefttrigger". Values outside the range are errors here, although Input would clamp
        // them.
        double low = InputBindings::IsTriggerAxis(index) ? 0.0 : -1.0;
        double value =
            Number(Field(e, path, "value", "the controller axis value"), valuePath, "a number");
        if (value < low || value > 1.0)
            Fail(valuePath, InputBindings::IsTriggerAxis(index)
                                ? "expected a trigger value from 0 to 1"
                                : "expected a stick value from -1 to 1");
        event.value = static_cast<float>(value);
    }

    void TouchEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "touch", "phase", "position"});
        event.kind = Event::Kind::Touch;
        const Json& finger = e["touch"];
        // The range is tested as long long before the narrowing to int below; otherwise an id such
        // as 4294967296 could turn into finger 0.
        if (!finger.is_number_integer() || finger.get<long long>() < 0 ||
            finger.get<long long>() > INT_MAX)
            Fail(JsonPathJoin(path, "touch"), "expected a finger id (an integer, 0 or more)");
        event.fingerId = finger.get<int>();
        std::string phasePath = JsonPathJoin(path, "phase");
        const Json& phase = Field(e, path, "phase", "one of down, move, up, cancel");
        // A phase that is not a string becomes "", matches no branch and ends in the same failure
        // as an unknown word.
        std::string p = phase.is_string() ? phase.get<std::string>() : "";
        if (p == "down")
            event.touchAction = Event::TouchAction::Down;
        else if (p == "move")
            event.touchAction = Event::TouchAction::Move;
        else if (p == "up")
            event.touchAction = Event::TouchAction::Up;
        else if (p == "cancel")
            event.touchAction = Event::TouchAction::Cancel;
        else
            Fail(phasePath, "expected one of down, move, up, cancel");
        // Input::TouchCancel takes only a finger id, so a position given here would be lost
        // without notice.
        if (event.touchAction == Event::TouchAction::Cancel) {
            if (e.contains("position"))
                Fail(JsonPathJoin(path, "position"), "a cancel takes no position");
            return;
        }
        event.position = Position(Field(e, path, "position", "[x, y] in pixels"),
                                  JsonPathJoin(path, "position"));
    }

    // The position is required even when only the button changes. hasButton tells an absent
    // "button", which leaves the button alone, from "button": false, which releases it.
    void PointerEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "pointer", "button"});
        event.kind = Event::Kind::Pointer;
        event.position = Position(e["pointer"], JsonPathJoin(path, "pointer"));
        if (e.contains("button")) {
            event.hasButton = true;
            event.down = Bool(e["button"], JsonPathJoin(path, "button"));
        }
    }

    void AccelerometerEntry(const Json& e, const std::string& path, Event& event) {
        CheckFields(e, path, {"time", "accelerometer"});
        event.kind = Event::Kind::Accelerometer;
        auto n =
            Numbers(e["accelerometer"], JsonPathJoin(path, "accelerometer"), 3, "[x, y, z] in g");
        event.acceleration = {n[0], n[1], n[2]};
    }

    // Serves both kinds, which differ only in their field names and in whether a value is
    // required. The file and JSON path travel with the event, so whoever carries it out can still
    // name its place in the timeline.
    SceneEvent SceneEventEntry(const Json& e, const std::string& path, bool isSet) const {
        SceneEvent s;
        s.kind = isSet ? SceneEvent::Kind::Set : SceneEvent::Kind::Call;
        s.file = file_;
        s.jsonPath = path;
        const char* pathField = isSet ? "set" : "call";
        const char* memberField = isSet ? "field" : "operation";
        if (isSet)
            CheckFields(e, path, {"time", "set", "component", "field", "value"});
        else
            CheckFields(e, path, {"time", "call", "component", "operation", "arg"});
        s.path = Name(e[pathField], JsonPathJoin(path, pathField), "a node path");
        s.component = Name(Field(e, path, "component", "the component type"),
                           JsonPathJoin(path, "component"), "a component type");
        s.member =
            Name(Field(e, path, memberField, isSet ? "the field name" : "the operation name"),
                 JsonPathJoin(path, memberField), isSet ? "a field name" : "an operation name");
        // The value is kept as JSON and its type is not checked, since the parser does not know
        // the component's fields. A call may leave out "arg", and then value stays as SceneEvent
        // initializes it.
        if (isSet)
            s.value = Field(e, path, "value", "the value to set");
        else if (e.contains("arg"))
            s.value = e["arg"];
        return s;
    }

    std::string file_;
    const InputBindings& bindings_;
    std::set<std::string> warnedAxes_;
};

// An error anywhere in the document throws before the return, so no partly filled timeline gets
// out.
ScriptedInput ScriptedInput::FromFile(const std::string& path, const InputBindings& bindings) {
    ScriptedInput out;
    Parser(path, bindings).Document(ParseJsonFile(path), out);
    return out;
}

// The given name appears in error messages and is also stored as the file of each scene event.
ScriptedInput ScriptedInput::FromText(std::string_view text, const std::string& fileForErrors,
                                      const InputBindings& bindings) {
    ScriptedInput out;
    Parser(fileForErrors, bindings).Document(ParseJsonText(text, fileForErrors), out);
    return out;
}

// With from 0, to 1, startTime 2.0 and rampSeconds 0.5, time 2.25 gives t = 0.5 and a value of
// 0.5; from 2.5 on it stays at 1. The first test avoids a division by zero. The clamp also covers
// a time slightly before startTime, which can happen because events are applied within
// kTimeTolerance.
float ScriptedInput::AxisScript::ValueAt(double time) const {
    if (rampSeconds <= 0.0) return to;
    double t = std::clamp((time - startTime) / rampSeconds, 0.0, 1.0);
    return static_cast<float>(from + (to - from) * t);
}

void ScriptedInput::Poll(Input& input, double timeSeconds) {
    // Releases the taps of the previous Poll, so a tapped key is still held when that frame's axes
    // are computed. This must come before the new events: a second tap of the same key would
    // otherwise find it still held, and the release would then end the new tap at once.
    for (const std::string& key : pendingTapUps_) input.KeyUp(key);
    pendingTapUps_.clear();
    // The tolerance keeps an event from slipping by a frame when rounding leaves the frame time
    // just short of the event's time. After a long frame several events can be due, and all of
    // them are applied in order within this one call.
    while (nextEvent_ < events_.size() && events_[nextEvent_].time <= timeSeconds + kTimeTolerance)
        Apply(events_[nextEvent_++], input);
    // Ramps are evaluated at the frame's time, so they progress every frame.
    for (const auto& [axis, script] : axisScripts_)
        input.SetAxisOverride(axis, script.ValueAt(timeSeconds));
}

// Returns each scene event once, in time order, and an empty list when none is due. Its cursor is
// separate from Poll's, so neither call uses up the other's events.
std::vector<ScriptedInput::SceneEvent> ScriptedInput::TakeDueSceneEvents(double timeSeconds) {
    std::vector<SceneEvent> due;
    while (nextSceneEvent_ < sceneEvents_.size() &&
           sceneEvents_[nextSceneEvent_].time <= timeSeconds + kTimeTolerance)
        due.push_back(sceneEvents_[nextSceneEvent_++]);
    return due;
}

void ScriptedInput::Apply(const Event& event, Input& input) {
    switch (event.kind) {
        case Event::Kind::Axis: {
            if (event.release) {
                // Both steps are needed. If the script stayed, Poll would set the override again
                // at the end of the same call.
                axisScripts_.erase(event.name);
                input.ClearAxisOverride(event.name);
                break;
            }
            // The script starts at the event's own time, not the frame's, so the ramp does not
            // depend on the frame rate. An event at 1.0 first seen at 1.016 is already 0.016
            // seconds into its ramp.
            AxisScript script{0.0f, event.value, event.time, event.rampSeconds};
            // A ramp starts where the axis is at the event's time: the running script's value,
            // else what the bound keys and controller gave last frame.
            auto running = axisScripts_.find(event.name);
            // Must be read before the script is replaced below. If a ramp from 0 to 1 over 2
            // seconds began at 0 and a new event comes at 1, the new one starts from 0.5. HasAxis
            // is asked before GetAxis because reading an unknown axis logs a warning; such an axis
            // starts from 0.
            if (running != axisScripts_.end())
                script.from = running->second.ValueAt(event.time);
            else if (input.HasAxis(event.name))
                script.from = input.GetAxis(event.name);
            axisScripts_[event.name] = script;
            break;
        }
        case Event::Kind::Key:
            if (event.tap) {
                input.KeyDown(event.name);
                // The release waits for the next Poll, so a tap lasts from one call to the next
                // however short the frames are.
                pendingTapUps_.push_back(event.name);
            } else if (event.down) {
                input.KeyDown(event.name);
            } else {
                input.KeyUp(event.name);
            }
            break;
        case Event::Kind::Controller:
            input.SetControllerAxis(event.name, event.value);
            break;
        case Event::Kind::Touch:
            switch (event.touchAction) {
                case Event::TouchAction::Down:
                    input.TouchDown(event.fingerId, event.position);
                    break;
                case Event::TouchAction::Move:
                    input.TouchMove(event.fingerId, event.position);
                    break;
                case Event::TouchAction::Up:
                    input.TouchUp(event.fingerId, event.position);
                    break;
                case Event::TouchAction::Cancel:
                    input.TouchCancel(event.fingerId);
                    break;
            }
            break;
        case Event::Kind::Pointer:
            // The move comes first, so a press or release takes place at the event's position and
            // not at the previous one.
            input.PointerMove(event.position);
            if (event.hasButton) input.PointerButton(event.down);
            break;
        case Event::Kind::Accelerometer:
            input.SetAcceleration(event.acceleration);
            break;
    }
}

}  // namespace aloft
