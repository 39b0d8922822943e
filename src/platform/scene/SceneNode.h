#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Object.h"

namespace aloft {

class Component;
class Scene;

// An object of the scene graph: name, tag, layer, active flag, parent and children, a local
// pose (position, rotation, scale) and the components that give it behaviour. Nodes are
// made, copied and destroyed through their Scene.
class SceneNode : public Object {
public:
    static constexpr int kLayerCount = 32;

    ~SceneNode() override;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31; other values are clamped with a warning
    // "Glider/Wing/Aileron_L": names from the root down.
    std::string Path() const;

    // Shown/hidden. A node is active in the hierarchy when it and every ancestor are active.
    bool activeSelf() const { return active_; }
    // Cached until the scene's activity or parents next change: asked for every component
    // several times a frame.
    bool activeInHierarchy() const {
        return activeEpoch_ == *epoch_ ? activeInHierarchy_ : RefreshActiveInHierarchy();
    }
    void SetActive(bool active);
    // Destroyed at the end of the frame; reads as destroying until then.
    bool destroying() const { return destroying_; }

    SceneNode* parent() const { return parent_; }
    const std::vector<SceneNode*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneNode* child(int index) const { return children_[static_cast<size_t>(index)]; }
    // Direct child by name, or a path of names ("Panel/Needle"); null when absent.
    SceneNode* FindChild(std::string_view nameOrPath) const;
    int SiblingIndex() const;
    // Reparents; keeps the world pose unless told otherwise. Null makes it a root.
    void SetParent(SceneNode* newParent, bool keepWorldPose = true);
    bool IsDescendantOf(const SceneNode& ancestor) const;

    // Local pose, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    // A NaN or infinity (a component's arithmetic gone wrong) never reaches the pose: the old
    // value stays and the node warns, once in its life.
    void SetLocalPosition(Vec3 p) {
        if (!p.IsFinite()) return RefuseNonFinite("position");
        if (positionWatch_ && p != localPosition_) ++*positionWatch_;
        localPosition_ = p;
        ++poseVersion_;
    }
    void SetLocalRotation(Quat q) {
        // A zero-length quaternion is no rotation either. Normalized by hand: the length is
        // already known (the same sum and division as Quat::Normalized).
        const float length = std::sqrt(Quat::Dot(q, q));
        if (!(length > 1e-6f && length < 1e15f)) return RefuseNonFinite("rotation");
        localRotation_ = {q.x / length, q.y / length, q.z / length, q.w / length};
        ++poseVersion_;
    }
    void SetLocalScale(Vec3 s) {
        if (!s.IsFinite()) return RefuseNonFinite("scale");
        localScale_ = s;
        ++poseVersion_;
    }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }  // y is the heading
    // Product of the scales up the chain (exact without rotated non-uniform scale).
    Vec3 lossyScale() const;
    void SetPosition(Vec3 worldPosition);
    void SetRotation(Quat worldRotation);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation);
    void Translate(Vec3 worldOffset) { SetPosition(position() + worldOffset); }

    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }

    // Carry points (with scale and position), vectors (with scale) and directions (rotation
    // only) between this node's local frame and the world.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Quat::Inverse(rotation()) * world; }

    // Grows on every change of this node's local pose; lets the physics notice a body's
    // node being moved by code.
    uint64_t poseVersion() const { return poseVersion_; }
    // A watched node counts every change of its local position in `*counter` (null: none).
    // A UI rectangle keeps its layout until something it reads changes, code moving its node
    // included; the counter must outlive the watch.
    void WatchPosition(uint64_t* counter) { positionWatch_ = counter; }

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> component);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // This node's, or its nearest ancestor's.
    template <typename T>
    T* GetComponentInParent() const;
    // This node's, or the first in its sub-tree (depth-first, active nodes unless told).
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Removes at the end of the frame.
    void DestroyComponent(Component& component);

private:
    friend class Scene;
    SceneNode(Scene& scene, std::string name);
    void AttachChild(SceneNode* child, int index);
    void DetachChild(SceneNode* child);
    void RefuseNonFinite(const char* what);

    Scene* scene_;
    const uint64_t* epoch_;  // the scene's hierarchy epoch
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroying_ = false;
    SceneNode* parent_ = nullptr;
    std::vector<SceneNode*> children_;  // owned by the Scene
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    uint64_t poseVersion_ = 0;
    bool warnedNonFinite_ = false;
    uint64_t* positionWatch_ = nullptr;
    // activeInHierarchy is asked for every component on every hook: cached per hierarchy epoch.
    bool RefreshActiveInHierarchy() const;
    mutable uint64_t activeEpoch_ = 0;
    mutable bool activeInHierarchy_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace aloft

#include "platform/scene/SceneNode.inl"
