/*
 * Keeps the tree of scene nodes consistent and converts poses between a node's local frame and the
 * world. Only the local pose is stored: world position, rotation and scale are worked out on each
 * call by recursing through parent_, so they cost more the deeper a node sits. A node's place is
 * recorded twice, in its own parent_ and in the parent's children_ or the scene's roots, and both
 * must change together. Changes of activity, parents or components are reported through
 * MarkStructureChanged, and the cached active flag counts only while its epoch equals the scene's.
 */
#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeInfo.h"

namespace aloft {

const TypeInfo* FindComponentTypeInfo(const std::type_info& type) {
    return ComponentRegistry::Get().Find(std::type_index(type));
}

SceneNode::SceneNode(Scene& scene, std::string name)
    : scene_(&scene), epoch_(&scene.hierarchyEpoch_), name_(std::move(name)) {}

SceneNode::~SceneNode() {
    // Components go first, while the node's name, parent link and pose are still there for their
    // destructors to read.
    components_.clear();
}

void SceneNode::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning(Str() << "layer " << layer << " of '" << Path()
                           << "' is outside 0..31; clamped");
        layer = std::clamp(layer, 0, kLayerCount - 1);
    }
    layer_ = layer;
}

std::string SceneNode::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

// Asks the parent for its cached answer, so siblings refreshed in the same epoch do not walk the
// whole chain again.
bool SceneNode::RefreshActiveInHierarchy() const {
    activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy());
    activeEpoch_ = *epoch_;
    return activeInHierarchy_;
}

// Showing a node below a hidden ancestor loads nothing: activeInHierarchy() stays false until the
// ancestor is shown too.
void SceneNode::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    scene_->MarkStructureChanged();
    // A hidden object made visible gets its first onLoad now, like one made at run time.
    if (active && scene_->running() && activeInHierarchy()) scene_->LoadSubtree(*this);
}

// Goes down one name per turn and takes the first live match among the siblings, without
// backtracking: if two children are called Panel and only the second holds Needle, "Panel/Needle"
// gives null. An empty path gives null as well, while "Panel/" gives Panel.
SceneNode* SceneNode::FindChild(std::string_view nameOrPath) const {
    const SceneNode* node = this;
    while (!nameOrPath.empty()) {
        size_t slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        const SceneNode* next = nullptr;
        for (const SceneNode* c : node->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        nameOrPath.remove_prefix(slash + 1);
    }
    return node == this ? nullptr : const_cast<SceneNode*>(node);
}

int SceneNode::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

// Starts at the parent, so a node is not its own descendant; SetParent tests that case separately.
bool SceneNode::IsDescendantOf(const SceneNode& ancestor) const {
    for (const SceneNode* n = parent_; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

void SceneNode::SetParent(SceneNode* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->IsDescendantOf(*this))) {
        Log::Error(Str() << "cannot make '" << Path() << "' a child of its own descendant");
        return;
    }
    // Read before the move, because these are computed through parent_, which is about to change.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_)
        parent_->DetachChild(this);
    else
        scene_->RemoveRoot(this);
    if (newParent)
        newParent->AttachChild(this, newParent->childCount());
    else
        scene_->AddRoot(this, static_cast<int>(scene_->roots().size()));
    // The setters convert through parent_, so they must run after the node hangs in its new place.
    // Without keepWorldPose the local values stay and the node may jump in the world.
    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        // A world scale of 6 under a parent scale of 3 gives a local 2; where the parent's axis is
        // zero, the world value is taken undivided.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    scene_->MarkStructureChanged();
}

void SceneNode::AttachChild(SceneNode* child, int index) {
    child->parent_ = this;
    children_.insert(children_.begin() + index, child);
}

// The child must be in the list, since erasing end() is undefined. Afterwards it is in neither a
// parent nor the roots, so the caller has to place it again.
void SceneNode::DetachChild(SceneNode* child) {
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
}

Vec3 SceneNode::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat SceneNode::rotation() const {
    // The parent's rotation stands on the left, so the local one acts first.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 SceneNode::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void SceneNode::RefuseNonFinite(const char* what) {
    // One flag serves position, rotation and scale: a refused position also silences a later bad
    // rotation.
    if (warnedNonFinite_) return;
    warnedNonFinite_ = true;
    Log::Warning(Str() << "'" << Path() << "': a " << what
                       << " that is not a finite number was refused; the node keeps its pose "
                          "(further ones are refused without a word)");
}

void SceneNode::SetPosition(Vec3 worldPosition) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition);
}

void SceneNode::SetRotation(Quat worldRotation) {
    SetLocalRotation(parent_ ? Quat::Inverse(parent_->rotation()) * worldRotation : worldRotation);
}

void SceneNode::SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

Vec3 SceneNode::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset. Unrotated, with scale 2 and position 10 on an axis, local
    // 3 becomes 16; InverseTransformPoint takes 16 back as (16 - 10) / 2 = 3.
    Vec3 inParent = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

namespace {
// Division that leaves an axis of zero scale at zero instead of producing infinity.
Vec3 SafeUnscale(Vec3 v, Vec3 s) {
    auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Vec3 SceneNode::InverseTransformPoint(Vec3 world) const {
    // The ancestors' poses are undone first, from the root down, and this node's own last.
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return SafeUnscale(Quat::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vec3 SceneNode::TransformVector(Vec3 local) const {
    Vec3 inParent = localRotation_ * Vec3::Scale(localScale_, local);
    return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vec3 SceneNode::InverseTransformVector(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformVector(world) : world;
    return SafeUnscale(Quat::Inverse(localRotation_) * inParent, localScale_);
}

Component& SceneNode::AddComponent(std::unique_ptr<Component> component) {
    assert(component);
    Component& ref = *component;
    ref.node_ = this;
    if (!ref.typeInfo_) ref.typeInfo_ = FindComponentTypeInfo(typeid(ref));
    // Only the exact class's entry speaks for it: a subclass made in code may add hooks.
    ref.hooks_ = ref.typeInfo_ && ref.typeInfo_->type == std::type_index(typeid(ref))
                     ? ref.typeInfo_->hooks
                     : Component::kEveryHook;
    // Stored before onLoad, so the component can already be found on its node there. `ref` stays
    // valid when the vector grows, as the object itself does not move.
    components_.push_back(std::move(component));
    scene_->MarkStructureChanged();
    // Made at run time: loaded at once; started before its first step or frame.
    if (scene_->autoLoad() && activeInHierarchy()) {
        ref.loaded_ = true;
        scene_->NoteLoaded();
        ref.onLoad();
    }
    return ref;
}

void SceneNode::DestroyComponent(Component& component) {
    scene_->Destroy(component);
}

}  // namespace aloft
