/*
 * Builds an InputBindings table from a JSON document and answers lookups on it. FromFile and
 * FromText parse their source and pass the result to FromJson, where a BindingsReader walks the
 * document from the top and throws a LoadError with the file and JSON path at the first problem.
 * The caller therefore gets either a finished table or an exception. Fields left out keep the
 * defaults of InputBindings::Axis, and key and controller axis names are stored in one fixed
 * spelling so that later code can compare them directly.
 */
#include "platform/devices/InputBindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "platform/core/LoadError.h"
#include "platform/devices/Input.h"

namespace aloft {

namespace {

// The position in this array is the controller axis index. The triggers must stay at 4 and 5
// because IsTriggerAxis tests for index >= 4, and the names must be lower case because
// ControllerAxisIndex lowers its argument before comparing.
constexpr const char* kControllerAxisNames[InputBindings::kControllerAxisCount] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Reads one bindings document, keeping the file name for every error.
class BindingsReader {
public:
    explicit BindingsReader(std::string file) : file_(std::move(file)) {}

    // Never returns, so code after a check can rely on the value having passed it; Controller uses
    // its index this way.
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw LoadError(file_, path, message);
    }

    void RequireObject(const Json& value, const std::string& path, std::string_view what) const {
        if (!value.is_object())
            Fail(path,
                 "expected " + std::string(what) + " (an object), got " + JsonKindName(value));
    }

    // Refuses a misspelled optional field, which would otherwise go unnoticed and leave the
    // default in force. Callers run RequireObject first, as this walks the value's named members.
    void CheckFields(const Json& object, const std::string& path,
                     std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            Fail(JsonPathJoin(path, key),
                 "unknown field \"" + key + "\" (expected one of: " + list + ")");
        }
    }

    // A number too large for a float can come out as infinity, so the callers check the range
    // themselves.
    float Number(const Json& value, const std::string& path) const {
        if (!value.is_number()) Fail(path, "expected a number, got " + JsonKindName(value));
        return value.get<float>();
    }

    bool Bool(const Json& value, const std::string& path) const {
        if (!value.is_boolean()) Fail(path, "expected true or false, got " + JsonKindName(value));
        return value.get<bool>();
    }

    // Returns canonical names in document order, so "space" is stored as "Space". Duplicates are
    // kept and an empty array gives an empty list.
    std::vector<std::string> Keys(const Json& value, const std::string& path) const {
        if (!value.is_array())
            Fail(path, "expected an array of key names, got " + JsonKindName(value));
        std::vector<std::string> keys;
        for (size_t i = 0; i < value.size(); ++i) {
            std::string itemPath = JsonPathJoin(path, i);
            if (!value[i].is_string())
                Fail(itemPath, "expected a key name (a string), got " + JsonKindName(value[i]));
            std::string key = Input::CanonicalKeyName(value[i].get<std::string>());
            if (key.empty())
                Fail(itemPath, "unknown key \"" + value[i].get<std::string>() +
                                   "\" (expected a key name such as \"A\", \"Space\", \"Up\", "
                                   "\"LeftShift\", \"F1\", \"Keypad0\" or \"Pad A\")");
            keys.push_back(std::move(key));
        }
        return keys;
    }

    void Controller(const Json& value, const std::string& path, InputBindings::Axis& axis) const {
        RequireObject(value, path, "a controller binding such as {\"axis\": \"leftx\"}");
        CheckFields(value, path, {"axis", "invert"});
        if (!value.contains("axis")) Fail(path, "missing field \"axis\" (a controller axis name)");
        std::string axisPath = JsonPathJoin(path, "axis");
        const Json& name = value["axis"];
        // A value that is not a string becomes -1, so it shares the failure below with an unknown
        // name; only the end of the message differs.
        int index =
            name.is_string() ? InputBindings::ControllerAxisIndex(name.get<std::string>()) : -1;
        if (index < 0)
            Fail(axisPath,
                 "expected one of leftx, lefty, rightx, righty, lefttrigger, righttrigger" +
                     std::string(name.is_string() ? ", got \"" + name.get<std::string>() + "\""
                                                  : ", got " + JsonKindName(name)));
        // Stores the table's spelling, not the document's: "LeftX" is kept as "leftx".
        axis.controllerAxis = InputBindings::ControllerAxisName(index);
        if (value.contains("invert"))
            axis.invert = Bool(value["invert"], JsonPathJoin(path, "invert"));
    }

    InputBindings::Axis AxisEntry(const std::string& name, const Json& value,
                                  const std::string& path) const {
        // Pointer axes get their value from pointer movement times the scale, so an entry under
        // their names is refused before its content is read.
        if (InputBindings::IsPointerAxis(name))
            Fail(path, "\"" + name + "\" is a pointer axis: set its scale under /pointer");
        RequireObject(value, path, "an axis binding");
        CheckFields(value, path,
                    {"positive", "negative", "controller", "deadZone", "keyRate", "snap"});
        InputBindings::Axis axis;
        axis.name = name;
        if (value.contains("positive"))
            axis.positive = Keys(value["positive"], JsonPathJoin(path, "positive"));
        if (value.contains("negative"))
            axis.negative = Keys(value["negative"], JsonPathJoin(path, "negative"));
        if (value.contains("controller"))
            Controller(value["controller"], JsonPathJoin(path, "controller"), axis);
        if (value.contains("deadZone")) {
            std::string p = JsonPathJoin(path, "deadZone");
            axis.deadZone = Number(value["deadZone"], p);
            // Written as a negated range so that NaN fails too. 0 and 0.99 pass, 1 does not.
            if (!(axis.deadZone >= 0.0f && axis.deadZone < 1.0f))
                Fail(p, "expected a dead zone from 0 up to (not including) 1");
        }
        if (value.contains("keyRate")) {
            std::string p = JsonPathJoin(path, "keyRate");
            axis.keyRate = Number(value["keyRate"], p);
            // An explicit 0 is refused although it is the default: leaving keyRate out is how a
            // document asks for keys that jump.
            if (!(axis.keyRate > 0.0f) || !std::isfinite(axis.keyRate))
                Fail(p, "expected a rate above 0 (axis units per second)");
        }
        if (value.contains("snap")) axis.snap = Bool(value["snap"], JsonPathJoin(path, "snap"));
        return axis;
    }

    // Both sections are optional, so {} gives a table with no axes and the default pointer scale.
    InputBindings Document(const Json& doc) const {
        RequireObject(doc, "", "a bindings document");
        CheckFields(doc, "", {"axes", "pointer"});
        InputBindings bindings;
        if (doc.contains("axes")) {
            const Json& axes = doc["axes"];
            RequireObject(axes, "/axes", "axis bindings by name");
            for (const auto& [name, value] : axes.items())
                bindings.AddAxis(AxisEntry(name, value, JsonPathJoin("/axes", name)));
        }
        if (doc.contains("pointer")) {
            const Json& pointer = doc["pointer"];
            RequireObject(pointer, "/pointer", "pointer settings");
            CheckFields(pointer, "/pointer", {"scale"});
            if (pointer.contains("scale")) {
                float scale = Number(pointer["scale"], "/pointer/scale");
                // Only infinity and NaN are refused. Zero and negative scales pass, and a negative
                // one reverses the pointer axes.
                if (!std::isfinite(scale))
                    Fail("/pointer/scale", "expected a finite number (axis units per pixel)");
                bindings.SetPointerScale(scale);
            }
        }
        return bindings;
    }

private:
    std::string file_;
};

}  // namespace

InputBindings InputBindings::FromFile(const std::string& path) {
    return FromJson(ParseJsonFile(path), path);
}

InputBindings InputBindings::FromText(std::string_view text, const std::string& fileForErrors) {
    return FromJson(ParseJsonText(text, fileForErrors), fileForErrors);
}

// The file name is only quoted in errors; nothing is opened here.
InputBindings InputBindings::FromJson(const Json& doc, const std::string& fileForErrors) {
    return BindingsReader(fileForErrors).Document(doc);
}

// A replaced axis keeps its place in the list, so axes() stays in the order in which names were
// first added.
void InputBindings::AddAxis(Axis axis) {
    for (Axis& existing : axes_) {
        if (existing.name == axis.name) {
            existing = std::move(axis);
            return;
        }
    }
    axes_.push_back(std::move(axis));
}

// The match is case-sensitive. The pointer leads into axes_, so a later AddAxis can invalidate it
// or change what it points to.
const InputBindings::Axis* InputBindings::FindAxis(std::string_view name) const {
    for (const Axis& axis : axes_)
        if (axis.name == name) return &axis;
    return nullptr;
}

bool InputBindings::IsPointerAxis(std::string_view name) {
    return name == kPointerAxisX || name == kPointerAxisY;
}

int InputBindings::ControllerAxisIndex(std::string_view name) {
    std::string lower(name);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < kControllerAxisCount; ++i)
        if (lower == kControllerAxisNames[i]) return i;
    return -1;
}

// An index out of range, including the -1 of ControllerAxisIndex, gives "", which Axis also uses
// for no controller.
const char* InputBindings::ControllerAxisName(int index) {
    return index >= 0 && index < kControllerAxisCount ? kControllerAxisNames[index] : "";
}

}  // namespace aloft
