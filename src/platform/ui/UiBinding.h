#pragma once

#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/scene/Handle.h"

namespace aloft {

class Component;
class LoadContext;
class SaveContext;
class SceneNode;

// One operation that a UI notification calls, as a scene file writes it:
//   {"target": "Settings", "component": "SettingsManager", "call": "ChangeWindSpd"}
//   {"target": "Menu", "component": "GameMan", "call": "SetTimeScale", "arg": 2}
// Without "arg" an operation that takes an argument gets the control's value, converted to
// the argument's type (float, double, int rounded to nearest, bool: non-zero is true) and
// clamped to the operation's range (one warning per binding); one that takes none is called
// with none. With "arg" it always gets that fixed value, which must lie in that range.
struct UiBinding {
    Handle<SceneNode> target;
    std::string component;  // component type name on the target
    std::string call;       // operation name
    Json arg;               // fixed argument; null: none
    bool hasArg = false;
    // A control's value beyond the operation's range was clamped, and said so once; shared by
    // the copies a notification makes while it calls.
    std::shared_ptr<bool> warnedClamp = std::make_shared<bool>(false);

    // What is wrong with the binding (type, operation or argument), or "" when it can be
    // called; `valueKind` names the notification's value ("float", "int", "bool") or is
    // empty for a notification without one (a button's click).
    std::string Problem(const std::string& valueKind) const;
    // Calls the operation on the first component of the type on the target. Faults at run
    // time (target destroyed, argument rejected) are logged naming the control, never thrown.
    void Invoke(const Component& source, const char* notification, const Json& value) const;

    // Scene-file form; loading checks the type, operation and argument at once, and the
    // target (that it has such a component) when references resolve.
    static Json Save(const UiBinding& b, SaveContext& ctx);
    static void Load(UiBinding& b, const Json& j, LoadContext& ctx, const std::string& valueKind);
};

}  // namespace aloft
