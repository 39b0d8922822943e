/*
 * Implements what a component needs from its node and scene: its type name, its enabled state and
 * load errors that say where it came from. Errors and the active test go through the owning node,
 * while the load source is kept in the component itself.
 */
#include "platform/scene/Component.h"

#include "platform/core/LoadError.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

Component::~Component() = default;

Scene& Component::scene() const {
    return node_->scene();
}

const std::string& Component::typeName() const {
    // The name is returned by reference, so the empty one must outlive the call.
    static const std::string kNone;
    return typeInfo_ ? typeInfo_->name : kNone;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A component not yet on a node has no scene to notify.
    if (node_) node_->scene().MarkActivityChanged();
}

void Component::SetLoadSource(std::string file, std::string jsonPath) {
    loadFile_ = std::move(file);
    loadPath_ = std::move(jsonPath);
}

// With load path "/objects/3" and field "mass" the error points to "/objects/3/mass". Without a
// load source it names the scene's file and the field alone, so the component must be on a node.
void Component::FailLoad(std::string_view field, const std::string& message) const {
    const bool known = !loadFile_.empty();
    std::string path = known ? loadPath_ : "";
    if (!field.empty()) path += "/" + std::string(field);  // "controlSurface/2" is a path too
    const std::string type = typeName().empty() ? std::string("component") : typeName();
    throw LoadError(known ? loadFile_ : node_->scene().file(), path,
                    type + " on '" + node_->Path() + "': " + message);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && node_ && node_->activeInHierarchy();
}

}  // namespace aloft
