/*
 * Checks, calls, saves and loads one link from a control's notification to a named operation on a
 * component. Loading stores the names and the optional fixed argument, rejects a bad type,
 * operation or argument, and leaves the target to be filled in once references resolve. Each call
 * looks the type and operation up again by name, picks the component on the target, settles the
 * argument and hands it over. Problem serves both paths: its message stops a load, but during a
 * call it is logged and the call is skipped.
 */
#include "platform/ui/UiBinding.h"

#include <algorithm>
#include <cmath>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SerializeContext.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

namespace {

// The argument types ConvertValue can produce; an operation taking another type needs a fixed
// "arg".
bool ConvertsFromValue(const std::string& argType) {
    return argType == "float" || argType == "double" || argType == "int" || argType == "bool";
}

// An empty kind means no value, which Problem reports differently from a value that does not
// convert. What is neither null, boolean nor integer counts as "float".
std::string ValueKind(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_boolean()) return "bool";
    if (value.is_number_integer()) return "int";
    return "float";
}

Json ConvertValue(const Json& value, const std::string& argType) {
    // Goes through double whatever the source: true becomes 1.0, and a value that is neither
    // boolean nor number becomes 0.0.
    double d = value.is_boolean()  ? (value.get<bool>() ? 1.0 : 0.0)
               : value.is_number() ? value.get<double>()
                                   : 0.0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (argType == "int") return static_cast<long long>(std::llround(d));
    if (argType == "bool") return d != 0.0;
    return d;
}

std::string OperationNames(const TypeInfo& info) {
    std::string out;
    for (const OperationInfo& op : info.operations) out += (out.empty() ? "" : ", ") + op.name;
    return out.empty() ? "none" : out;
}

Component* FindOfType(const SceneNode& node, const TypeInfo& info) {
    // A component being destroyed is passed over, so a later one of the same type can still match.
    for (const auto& c : node.components())
        if (!c->destroying() && info.isInstance(c.get())) return c.get();
    return nullptr;
}

}  // namespace

std::string UiBinding::Problem(const std::string& valueKind) const {
    const TypeInfo* info = ComponentRegistry::Get().Find(component);
    // A type without isInstance is refused as well, since FindOfType calls it.
    if (!info || !info->isInstance) return "unknown component type '" + component + "'";
    const OperationInfo* op = info->FindOperation(call);
    if (!op)
        return component + " has no operation '" + call +
               "' (operations: " + OperationNames(*info) + ")";
    const std::string& argType = op->argTypeName;
    if (hasArg && argType.empty())
        return "'" + call + "' of " + component + " takes no argument: leave out \"arg\"";
    if (!hasArg && !argType.empty()) {
        if (valueKind.empty())
            return "'" + call + "' of " + component + " takes an argument (" + argType +
                   ") and this notification carries no value: give \"arg\"";
        if (!ConvertsFromValue(argType))
            return "'" + call + "' of " + component + " takes a " + argType +
                   ", which the control's " + valueKind +
                   " value does not convert to: give \"arg\"";
    }
    return "";
}

void UiBinding::Invoke(const Component& source, const char* notification, const Json& value) const {
    auto fault = [&](const std::string& what) {
        Log::Error(Str() << source.node().Path() << ": " << source.typeName() << "." << notification
                         << " -> " << component << "." << call << ": " << what);
    };
    SceneNode* node = target.get();
    if (!node) return fault("the target object is none or destroyed");
    // Passing this check is what lets the two lookups below be dereferenced without a null test.
    if (std::string problem = Problem(ValueKind(value)); !problem.empty()) return fault(problem);
    const TypeInfo& info = *ComponentRegistry::Get().Find(component);
    const OperationInfo& op = *info.FindOperation(call);
    Component* c = FindOfType(*node, info);
    if (!c) return fault("'" + node->Path() + "' has no " + component);
    // Conversion comes before clamping: 99.7 for an int argument limited to 0..50 becomes 100,
    // then 50.
    Json a = hasArg ? arg : op.argTypeName.empty() ? Json() : ConvertValue(value, op.argTypeName);
    if (!hasArg && op.hasRange && a.is_number()) {
        const double v = a.get<double>();
        const double clamped = std::clamp(v, op.rangeMin, op.rangeMax);
        if (clamped != v) {
            // The flag sits behind a shared pointer, so setting it through a copy of the binding
            // also silences the original.
            if (!*warnedClamp)
                Log::Warning(Str() << source.node().Path() << ": " << source.typeName() << "."
                                   << notification << " -> " << component << "." << call << ": "
                                   << v << " is outside " << op.rangeMin << ".." << op.rangeMax
                                   << "; using " << clamped);
            *warnedClamp = true;
            // Keeps the JSON number kind, so an int argument is still an integer after clamping.
            a = a.is_number_float() ? Json(clamped) : Json(std::llround(clamped));
        }
    }
    Scene& scene = source.scene();
    LoadContext ctx(scene.file(), &scene, &scene.assets());
    try {
        op.call(info.toOwner(c), a, ctx);
        // Resolves references the operation deferred while reading its argument; inside the try,
        // so a LoadError from here is logged too.
        ctx.ResolveDeferred();
    } catch (const LoadError& e) {
        fault(e.message());
    }
}

Json UiBinding::Save(const UiBinding& b, SaveContext& ctx) {
    Json j = Json::object();
    j["target"] = ctx.SaveRef(b.target.get());
    j["component"] = b.component;
    j["call"] = b.call;
    // Decided by hasArg and not by the value, so a fixed null argument survives a save and load.
    if (b.hasArg) j["arg"] = b.arg;
    return j;
}

void UiBinding::Load(UiBinding& b, const Json& j, LoadContext& ctx, const std::string& valueKind) {
    if (!j.is_object()) ctx.FailType("a binding {\"target\", \"component\", \"call\"}", j);
    // Keys and name types are checked first, which makes the string reads further down valid.
    for (const auto& [key, v] : j.items()) {
        LoadContext::Scope s(ctx, key);
        if (key != "target" && key != "component" && key != "call" && key != "arg")
            ctx.Fail("unknown key in a UI binding (expected target, component, call and arg)");
        if ((key == "component" || key == "call") && !v.is_string()) ctx.FailType("a name", v);
    }
    for (const char* key : {"target", "component", "call"})
        if (!j.contains(key)) ctx.Fail(std::string("UI binding: missing \"") + key + "\"");
    b.component = j["component"].get<std::string>();
    b.call = j["call"].get<std::string>();
    b.hasArg = j.contains("arg");
    b.arg = b.hasArg ? j["arg"] : Json();
    // Problem reads component, call and hasArg, so they must be set by now. Fail has to leave this
    // function, because info is used below without a null test.
    if (std::string problem = b.Problem(valueKind); !problem.empty())
        ctx.Fail("UI binding: " + problem);
    const TypeInfo* info = ComponentRegistry::Get().Find(b.component);
    if (b.hasArg) {
        const OperationInfo* op = info->FindOperation(b.call);
        if (op->check) {
            LoadContext::Scope s(ctx, "arg");
            op->check(b.arg, ctx);
        }
    }
    LoadContext::Scope s(ctx, "target");
    // The target is written through this pointer when the reference resolves, so b must stay at
    // the same address until then.
    Handle<SceneNode>* target = &b.target;
    b.target.Reset();
    ctx.LoadRef(
        j["target"], b.component,
        [info](Object* o) -> Object* {
            // The reference may lead to a node or to a component on it. Either way the node is
            // what gets stored, and only if it holds the bound type.
            SceneNode* n = dynamic_cast<SceneNode*>(o);
            if (!n)
                if (auto* c = dynamic_cast<Component*>(o)) n = &c->node();
            return n && FindOfType(*n, *info) ? n : nullptr;
        },
        [target](Object* o) { *target = Handle<SceneNode>(static_cast<SceneNode*>(o)); });
}

}  // namespace aloft
