/*
 * Keeps a scene's nodes and runs their components through load, start and destruction. nodes_ owns
 * the nodes in no meaningful order, while roots_ and the child lists give scene order. Creating
 * and destroying set orderDirty_; the next reader rebuilds the flat component list and raises
 * orderVersion_, which the hook, active and per-type lists compare with their own stamp to see
 * whether they are stale. onLoad comes before onStart, which StartPending gives only to loaded
 * components. Destroy just marks and queues, and the memory goes in FlushDestroyed.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/core/LoadError.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectCopy.h"

namespace aloft {

Scene::Scene(Time& time, Input& input, SettingsStore& settings, uint64_t seed)
    : time_(&time), input_(&input), settings_(&settings), random_(seed) {}

Scene::~Scene() {
    running_ = false;
    // Components first, while every node still exists: their destructors may look around.
    for (auto& n : nodes_)
        for (auto& c : n->components_) c->onDestroy();
    for (auto& n : nodes_) n->components_.clear();
    // Cleared after the components, so an onDestroy hook or a component's destructor still finds
    // the services in place.
    services_.clear();
    nodes_.clear();
}

namespace {

// Counts the node itself too: a leaf gives 1, a node with two leaf children gives 3.
int SubtreeSize(const SceneNode& node) {
    int n = 1;
    for (const SceneNode* c : node.children()) n += SubtreeSize(*c);
    return n;
}

}  // namespace

// Throws before anything is changed. Reaching exactly kMaxNodes is allowed; one more is not.
void Scene::CheckRoomFor(int count) const {
    if (nodeCount() + count > kMaxNodes)
        throw LoadError(file_, "",
                        "more than " + std::to_string(kMaxNodes) +
                            " objects in the scene (templates or spawners that multiply?)");
}

SceneNode& Scene::NewNode(std::string name, SceneNode* parent) {
    CheckRoomFor(1);
    nodes_.push_back(std::unique_ptr<SceneNode>(new SceneNode(*this, std::move(name))));
    SceneNode& node = *nodes_.back();
    if (parent)
        parent->AttachChild(&node, parent->childCount());
    else
        roots_.push_back(&node);
    orderDirty_ = true;
    return node;
}

SceneNode& Scene::CreateNode(std::string name, SceneNode* parent) {
    assert(!parent || &parent->scene() == this);
    return NewNode(std::move(name), parent);
}

SceneNode& Scene::Instantiate(const SceneNode& original, SceneNode* parent) {
    // Checks room for the whole sub-tree at once, so a copy that is too big fails before its first
    // node is made instead of part-way through.
    CheckRoomFor(SubtreeSize(original));
    SceneNode* copy;
    {
        BuildScope build(*this);
        copy = &CopyObject(*this, original, parent);
    }
    // The build scope has closed by here, as LoadSubtree does nothing while buildDepth_ is above
    // zero. It looks at the active flags from the copy downwards only, so inactive ancestors have
    // to be ruled out here.
    if (autoLoad() && copy->activeInHierarchy()) LoadSubtree(*copy);
    return *copy;
}

SceneNode& Scene::Instantiate(const SceneNode& original, Vec3 position, Quat rotation,
                              SceneNode* parent) {
    CheckRoomFor(SubtreeSize(original));
    SceneNode* copy;
    {
        BuildScope build(*this);
        copy = &CopyObject(*this, original, parent);
        // Placed before LoadSubtree runs, so onLoad already sees the final position and rotation.
        copy->SetPositionAndRotation(position, rotation);
    }
    if (autoLoad() && copy->activeInHierarchy()) LoadSubtree(*copy);
    return *copy;
}

// The node must be in roots_: erasing the end iterator is undefined.
void Scene::RemoveRoot(SceneNode* node) {
    roots_.erase(std::find(roots_.begin(), roots_.end(), node));
}

void Scene::AddRoot(SceneNode* node, int index) {
    roots_.insert(roots_.begin() + index, node);
}

// Marks the whole sub-tree at once, so lookups skip it from now on, but queues only the top node:
// DestroyNow takes the descendants with it. A second call on any marked node returns early.
void Scene::Destroy(SceneNode& node) {
    if (node.destroying_) return;
    std::function<void(SceneNode&)> mark = [&](SceneNode& n) {
        n.destroying_ = true;
        for (auto& c : n.components_) c->destroying_ = true;
        for (SceneNode* ch : n.children_) mark(*ch);
    };
    mark(node);
    pendingNodeDestroy_.emplace_back(&node);
    orderDirty_ = true;
}

void Scene::Destroy(Component& component) {
    if (component.destroying_) return;
    component.destroying_ = true;
    pendingComponentDestroy_.emplace_back(&component);
    orderDirty_ = true;
}

void Scene::DestroyNow(SceneNode& node) {
    // Children first, so no node outlives its parent's storage.
    while (!node.children_.empty()) DestroyNow(*node.children_.back());
    // Every hook runs before any component is freed, so an onDestroy can still use its sibling
    // components.
    for (auto& c : node.components_) c->onDestroy();
    node.components_.clear();
    if (node.parent_)
        node.parent_->DetachChild(&node);
    else
        RemoveRoot(&node);
    // Searched for only now, since removing the children has reordered nodes_ and the hooks may
    // have added to it.
    auto it =
        std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& p) { return p.get() == &node; });
    assert(it != nodes_.end());
    // Order of storage does not matter (scene order comes from the tree): swap-remove.
    std::swap(*it, nodes_.back());
    // Frees the node, so the reference is dead from here on. With five nodes and this one at index
    // 2, the swap puts the last at 2 and this one at 4, where it is dropped.
    nodes_.pop_back();
}

void Scene::FlushDestroyed() {
    // Destroying may destroy more (onDestroy hooks): loop until quiet.
    while (!pendingComponentDestroy_.empty() || !pendingNodeDestroy_.empty()) {
        // The batch is moved out so that hooks can queue more without disturbing this loop; the
        // additions wait for the next pass.
        auto components = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& h : components) {
            Component* c = h.get();
            if (!c || !c->node_) continue;
            c->onDestroy();
            auto& list = c->node_->components_;
            // Looked up after onDestroy, which may have changed the list. Erasing the owning
            // pointer frees the component.
            list.erase(std::find_if(list.begin(), list.end(),
                                    [&](const auto& p) { return p.get() == c; }));
        }
        auto nodes = std::move(pendingNodeDestroy_);
        pendingNodeDestroy_.clear();
        // Destroying a child and then its parent queues both. The child goes first and detaches,
        // so the parent's recursion does not meet it again.
        for (auto& h : nodes)
            if (SceneNode* n = h.get()) DestroyNow(*n);
        MarkStructureChanged();  // caches may hold pointers to what just went
    }
}

// Visits parents before children: roots A (with children B, C) and D give A, B, C, D. Indexing
// with a fresh size each time lets fn append nodes, which are then visited too.
void Scene::ForEachNode(const std::function<void(SceneNode&)>& fn) const {
    std::function<void(SceneNode&)> walk = [&](SceneNode& n) {
        fn(n);
        for (size_t i = 0; i < n.children_.size(); ++i) walk(*n.children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

SceneNode* Scene::FindWithTag(std::string_view tag) const {
    SceneNode* found = nullptr;
    ForEachNode([&](SceneNode& n) {
        if (!found && n.tag_ == tag && !n.destroying_ && n.activeInHierarchy()) found = &n;
    });
    return found;
}

SceneNode* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // FindPath also returns inactive nodes, so the active check is made here, on its first
        // match only.
        SceneNode* n = FindPath(nameOrPath);
        return n && n->activeInHierarchy() ? n : nullptr;
    }
    SceneNode* found = nullptr;
    ForEachNode([&](SceneNode& n) {
        if (!found && n.name_ == nameOrPath && !n.destroying_ && n.activeInHierarchy()) found = &n;
    });
    return found;
}

// "A/B/C" splits at index 1 into root "A" and the rest "B/C". Roots may share a name, so a root
// without the rest of the path passes the search on to the next.
SceneNode* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneNode* r : roots_) {
        if (r->name_ != rootName || r->destroying_) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneNode* n = r->FindChild(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

const std::vector<Component*>& Scene::ComponentsInOrder() const {
    RebuildOrderIfDirty();
    return *order_;
}

// Holding the result makes a rebuild start a new list instead of clearing this one. It keeps the
// list alive, not the components in it.
std::shared_ptr<const std::vector<Component*>> Scene::ComponentsInOrderSnapshot() const {
    RebuildOrderIfDirty();
    return order_;
}

void Scene::RebuildOrderIfDirty() const {
    if (orderDirty_) {
        // Someone walks the old list: leave it to them.
        if (order_.use_count() > 1)
            order_ = std::make_shared<std::vector<Component*>>();
        else
            order_->clear();
        ForEachNode([&](SceneNode& n) {
            for (auto& c : n.components_) order_->push_back(c.get());
        });
        orderDirty_ = false;
        ++orderVersion_;
    }
}

// The lists depend on structure alone and include inactive and disabled components, so the caller
// has to test for those.
std::shared_ptr<const std::vector<Component*>> Scene::HookSnapshot(uint8_t bit) const {
    RebuildOrderIfDirty();
    if (hookVersion_ != orderVersion_) {
        for (int i = 0; i < 3; ++i) {
            std::shared_ptr<std::vector<Component*>>& list = hookLists_[i];
            // As with order_: a list someone still walks is left to them.
            if (!list || list.use_count() > 1)
                list = std::make_shared<std::vector<Component*>>();
            else
                list->clear();
            for (Component* c : *order_)
                if (c->hooks() & (1u << i)) list->push_back(c);
        }
        hookVersion_ = orderVersion_;
    }
    // List i was filled by testing 1u << i, so the hook constants must stay 1, 2 and 4 in this
    // order.
    const int i = bit == Component::kPhysicsStepHook ? 0 : bit == Component::kFrameHook ? 1 : 2;
    return hookLists_[i];
}

const std::vector<Component*>& Scene::ActiveComponentsInOrder() const {
    const std::vector<Component*>& all = ComponentsInOrder();
    // The version catches added or removed components, the epoch changes in what is active. The
    // list is refilled in place, so a reference held across such a change sees its contents
    // replaced.
    if (activeOrderEpoch_ != hierarchyEpoch_ || activeOrderVersion_ != orderVersion_) {
        activeOrder_.clear();
        for (Component* c : all)
            if (c->isActiveAndEnabled()) activeOrder_.push_back(c);
        activeOrderEpoch_ = hierarchyEpoch_;
        activeOrderVersion_ = orderVersion_;
    }
    return activeOrder_;
}

void Scene::LoadSubtree(SceneNode& node) {
    // Mid-build (a template turning a part on), fields are not all set yet: the build loads
    // the whole once it is done.
    if (buildDepth_ > 0) return;
    std::vector<Component*> list;
    std::function<void(SceneNode&)> walk = [&](SceneNode& n) {
        if (!n.active_) return;
        for (auto& c : n.components_) list.push_back(c.get());
        for (SceneNode* ch : n.children_) walk(*ch);
    };
    walk(node);
    for (Component* c : list) {
        if (c->loaded_ || c->destroying_) continue;
        // Set before the call, so a nested load from inside onLoad cannot run it twice.
        c->loaded_ = true;
        NoteLoaded();
        c->onLoad();
    }
}

void Scene::LoadPending() {
    // A copy: onLoad may make objects, which must not disturb this walk.
    std::vector<Component*> list = ComponentsInOrder();
    for (Component* c : list) {
        // Tested at each component's turn, so one whose node an earlier onLoad switched off is
        // left for a later call.
        if (c->loaded_ || c->destroying_ || !c->node_->activeInHierarchy()) continue;
        c->loaded_ = true;
        NoteLoaded();
        c->onLoad();
    }
}

// The result is cached under type, so isKind must always be the same test for a given type.
const std::vector<Component*>& Scene::ActiveOfKind(const std::type_info& type,
                                                   bool (*isKind)(Component*)) const {
    const std::vector<Component*>& active = ActiveComponentsInOrder();
    KindCache* cache = nullptr;
    for (KindCache& k : kindCaches_)
        if (k.type == &type || *k.type == type) cache = &k;
    if (!cache) cache = &kindCaches_.emplace_back(KindCache{&type, 0, 0, {}});
    if (cache->epoch != activeOrderEpoch_ || cache->version != activeOrderVersion_) {
        cache->found.clear();
        for (Component* c : active)
            if (isKind(c)) cache->found.push_back(c);
        cache->epoch = activeOrderEpoch_;
        cache->version = activeOrderVersion_;
    }
    return cache->found;
}

void Scene::StartPending() {
    ComponentsInOrder();  // brings orderVersion_ up to date
    // Nothing loaded, shown or enabled since the last pass: nothing new to start. Taken before
    // the onStart calls, so whatever they change is looked at next time.
    if (startsCheckedAt_ == StartState{hierarchyEpoch_, orderVersion_, loads_}) return;
    startsCheckedAt_ = StartState{hierarchyEpoch_, orderVersion_, loads_};
    // Held, not walked live: onStart may make objects.
    const std::shared_ptr<const std::vector<Component*>> list = ComponentsInOrderSnapshot();
    for (Component* c : *list) {
        // A component passed over here is not lost: loading or enabling it later changes the state
        // compared above, and the next call walks the list again.
        if (c->started_ || !c->loaded_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->onStart();
    }
}

}  // namespace aloft
