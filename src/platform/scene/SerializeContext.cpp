/*
 * Turns references between scene objects into JSON paths and back, and keeps the JSON path that
 * load errors report. Reading takes two passes: LoadRef checks the form of a reference at once and
 * queues a closure, and ResolveDeferred later runs the closures to find the targets and assign
 * them. ResolveDeferred must therefore wait until the referenced objects exist, and the context
 * must stay alive and in place until then, because the closures hold its address.
 */
#include "platform/scene/SerializeContext.h"

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

Json SaveContext::SaveRef(const Object* target) {
    if (!target) return nullptr;
    if (auto* n = dynamic_cast<const SceneNode*>(target)) return Json{{"ref", n->Path()}};
    // Only the type name marks the component, so with two of one type on a node, loading finds the
    // first.
    if (auto* c = dynamic_cast<const Component*>(target))
        return Json{{"ref", c->node().Path()}, {"component", c->typeName()}};
    return nullptr;
}

LoadContext::LoadContext(std::string file_, Scene* scene_, AssetLibrary* assets_)
    : file(std::move(file_)), scene(scene_), assets(assets_) {}

void LoadContext::Fail(const std::string& message) const {
    throw LoadError(file, path, message);
}

void LoadContext::FailType(const std::string& expected, const Json& got) const {
    Fail("expected " + expected + ", got " + JsonKindName(got));
}

LoadContext::Scope::Scope(LoadContext& ctx, std::string_view key)
    : ctx_(ctx), oldLength_(ctx.path.size()) {
    ctx.path = JsonPathJoin(ctx.path, key);
}

LoadContext::Scope::Scope(LoadContext& ctx, size_t index) : ctx_(ctx), oldLength_(ctx.path.size()) {
    ctx.path = JsonPathJoin(ctx.path, index);
}

// Cuts the path back to its earlier length, which needs nested scopes to end in reverse order. It
// also runs while an error unwinds, so a caught LoadError leaves the path as it was before the
// scope.
LoadContext::Scope::~Scope() {
    ctx_.path.resize(oldLength_);
}

namespace {

// Takes the first component that matches either by exact type name or through the type's
// isInstance, so an earlier isInstance match wins over a later exact one.
Component* FindNamedComponent(SceneNode& node, const std::string& typeName) {
    const TypeInfo* wanted = ComponentRegistry::Get().Find(typeName);
    for (const auto& c : node.components()) {
        if (c->typeName() == typeName) return c.get();
        if (wanted && wanted->isInstance && wanted->isInstance(c.get())) return c.get();
    }
    return nullptr;
}

}  // namespace

// Accepts a plain string or an object with "ref" and an optional "component". JSON null fails
// here, so a caller that allows null must handle it first.
void LoadContext::LoadRef(const Json& value, std::string kind, Accept accept, Assign assign) {
    std::string refPath;
    std::string componentName;
    if (value.is_string()) {
        refPath = value.get<std::string>();
    } else if (value.is_object() && value.contains("ref") && value["ref"].is_string()) {
        for (const auto& [key, v] : value.items()) {
            if (key == "ref") continue;
            Scope s(*this, key);
            if (key != "component")
                Fail("unknown key in a reference (expected \"ref\" and \"component\")");
            if (!v.is_string()) FailType("a component type name", v);
            componentName = v.get<std::string>();
            // Looked up now, so an unknown type name fails even under checkOnly.
            if (!ComponentRegistry::Get().Find(componentName))
                Fail("unknown component type '" + componentName + "'");
        }
        refPath = value["ref"].get<std::string>();
    } else {
        FailType("a reference {\"ref\": \"Path/To/Object\"} or null", value);
    }
    if (refPath.empty()) Fail("empty reference path");
    if (checkOnly) return;

    // A copy, because `path` will have moved on by the time the closure runs.
    std::string where = path;
    // The template root is known only once the whole template is built: read it then.
    deferred_.push_back(
        {path, templateRoot, [this, refPath, componentName, kind, accept, assign, where] {
             SceneNode* root = templateRoot;
             SceneNode* node = nullptr;
             // "." is the template root itself, "./Wing/Tip" searches for "Wing/Tip" below it, and
             // other paths are looked up in the scene. A bare "./" leaves an empty path, for which
             // FindChild gives null, so it is reported as dangling.
             if (refPath == ".") {
                 if (!root)
                     throw LoadError(file, where,
                                     "a reference '.' is only allowed inside a template");
                 node = root;
             } else if (refPath.rfind("./", 0) == 0) {
                 if (!root)
                     throw LoadError(
                         file, where,
                         "a reference starting with './' is only allowed inside a template");
                 node = root->FindChild(std::string_view(refPath).substr(2));
             } else if (scene) {
                 node = scene->FindPath(refPath);
             }
             auto fail = [&](const std::string& m) { throw LoadError(file, where, m); };
             if (!node) fail("dangling reference: no object at '" + refPath + "'");
             Object* named = node;
             if (!componentName.empty()) {
                 named = FindNamedComponent(*node, componentName);
                 if (!named) fail("dangling reference: '" + refPath + "' has no " + componentName);
             }
             Object* target = accept(named);
             if (!target)
                 fail("'" + refPath + "' has no " + kind + " (expected a reference to one)");
             assign(target);
         }});
}

void LoadContext::ResolveDeferred() {
    // Resolving can queue more (a reference inside a copied template): drain in order.
    for (size_t i = 0; i < deferred_.size(); ++i) {
        // Copied out, and the loop goes by index, because a closure that queues another reference
        // can reallocate deferred_ while it is still running.
        auto resolve = deferred_[i].resolve;
        resolve();
    }
    deferred_.clear();
}

}  // namespace aloft
