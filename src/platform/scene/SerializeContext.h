#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/LoadError.h"

namespace aloft {

class AssetLibrary;
class Object;
class Scene;
class SceneNode;

// How fields are written out (scene dumps, copies of objects).
class SaveContext {
public:
    virtual ~SaveContext() = default;
    // A node or component reference: null for none, otherwise {"ref": path[, "component": type]}.
    virtual Json SaveRef(const Object* target);
    // Private state is dumped but left out of copies made by Instantiate? Both keep it.
    bool includeState = true;
};

// How fields are read in (scene files, templates, timelines, copies). Tracks the file and the
// JSON path so that every error names them.
class LoadContext {
public:
    // Given the object a reference names, returns the object of the field's kind (the node
    // itself, or the wanted component on it), or null when it has none.
    using Accept = std::function<Object*(Object*)>;
    using Assign = std::function<void(Object*)>;

    LoadContext(std::string file, Scene* scene, AssetLibrary* assets);
    virtual ~LoadContext() = default;

    std::string file;
    std::string path;  // JSON pointer of the value being read
    Scene* scene = nullptr;
    AssetLibrary* assets = nullptr;
    // Root of the template or file being loaded, for "./child" references.
    SceneNode* templateRoot = nullptr;
    // Set while a field with a range of its own is read: the default bound of numbers gives way
    // to that range (checked before the codec runs).
    bool ownRange = false;
    // Only checks a value (a timeline event before the run): assets are not looked up and
    // references are checked for their form but never resolved.
    bool checkOnly = false;

    [[noreturn]] void Fail(const std::string& message) const;
    // "expected a number, got a string"
    [[noreturn]] void FailType(const std::string& expected, const Json& got) const;

    // Pushes a key or index onto the JSON path for its lifetime.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string_view key);
        Scope(LoadContext& ctx, size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
        size_t oldLength_;
    };

    // Reads a reference now and resolves it once every object exists. `kind` names what the
    // field wants, for messages ("RigidBody", "node").
    virtual void LoadRef(const Json& value, std::string kind, Accept accept, Assign assign);
    // Resolves every pending reference; throws LoadError for a dangling one.
    void ResolveDeferred();
    bool hasDeferred() const { return !deferred_.empty(); }

protected:
    struct Deferred {
        std::string path;
        SceneNode* templateRoot;
        std::function<void()> resolve;
    };
    std::vector<Deferred> deferred_;
};

}  // namespace aloft
