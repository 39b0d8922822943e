#pragma once

// Template members of SceneNode; included at the end of SceneNode.h.

#include <typeinfo>

#include "platform/scene/Component.h"
#include "platform/scene/ComponentCast.h"

namespace aloft {

const TypeInfo* FindComponentTypeInfo(const std::type_info& type);

template <typename T, typename... Args>
T& SceneNode::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    component->typeInfo_ = FindComponentTypeInfo(typeid(T));
    AddComponent(std::move(component));
    return ref;
}

template <typename T>
T* SceneNode::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroying_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneNode::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroying_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* SceneNode::GetComponentInParent() const {
    for (const SceneNode* n = this; n; n = n->parent_)
        if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
T* SceneNode::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const SceneNode* c : children_)
        if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneNode::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const SceneNode* c : children_)
        for (T* t : c->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace aloft
