#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/Object.h"

namespace aloft {

class Scene;
class SceneNode;
struct TypeInfo;

// Behaviour attached to a SceneNode. Hooks are plain virtuals with empty defaults; the Engine
// calls them on the main thread in scene order (depth-first, children in order, a node's
// components in the order they were added).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneNode& node() const { return *node_; }
    Scene& scene() const;
    // The registered type name ("RigidBody"), or "" for an unregistered type.
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return typeInfo_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool destroying() const { return destroying_; }
    bool loaded() const { return loaded_; }
    bool started() const { return started_; }

    // The per-step and per-frame hooks, as bits: a registered class says which it overrides,
    // so that the loop passes by the many components (most of a HUD) that have none.
    enum Hook : uint8_t {
        kPhysicsStepHook = 1,
        kFrameHook = 2,
        kLateFrameHook = 4,
        kEveryHook = 7
    };
    uint8_t hooks() const { return hooks_; }

    // A load error for onLoad: names the file and JSON path the component was read from, with
    // `field` appended ("" for the component as a whole), and the component's type and object.
    [[noreturn]] void FailLoad(std::string_view field, const std::string& message) const;
    // Where the scene loader read the component; empty for one made in code or copied.
    void SetLoadSource(std::string file, std::string jsonPath);

    // When the component's object is loaded with the scene or made at run time, before any
    // onStart of the scene. Runs when the node is first active in the hierarchy.
    virtual void onLoad() {}
    // Once, before the first onFrame or onPhysicsStep, after every onLoad of the scene.
    virtual void onStart() {}
    // Once per fixed physics step, before the physics engine integrates.
    virtual void onPhysicsStep() {}
    // Once per rendered frame, then onLateFrame after every onFrame.
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    // A pointer pressed or released a UI control on this component's node.
    virtual void onPress() {}
    virtual void onRelease() {}
    // A collider on `other` entered the trigger volume of this component's node.
    virtual void onZoneEntered(SceneNode& other) { (void)other; }
    // Just before the component is destroyed (with its node or alone, or at scene end).
    virtual void onDestroy() {}

private:
    friend class SceneNode;
    friend class Scene;
    friend class Engine;
    SceneNode* node_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    std::string loadFile_;
    std::string loadPath_;
    bool enabled_ = true;
    bool loaded_ = false;
    bool started_ = false;
    bool destroying_ = false;
    uint8_t hooks_ = kEveryHook;  // an unregistered class may override any
};

}  // namespace aloft
