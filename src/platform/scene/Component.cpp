#include "platform/scene/Component.h"

#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

Component::~Component() = default;

Scene& Component::scene() const {
    return node_->scene();
}

const std::string& Component::typeName() const {
    static const std::string kNone;
    return typeInfo_ ? typeInfo_->name : kNone;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (node_) node_->scene().MarkActivityChanged();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && node_ && node_->activeInHierarchy();
}

}  // namespace aloft
