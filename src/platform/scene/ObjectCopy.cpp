/*
 * Copies a node tree in three passes. CopyTree first builds the nodes and freshly created
 * components, and records each original with its copy in a map. CopyObject then carries the fields
 * over by saving each original component to JSON and loading that into its copy. References are
 * resolved last through the map, so a link to something copied leads to the copy and a link
 * outside the tree keeps its target.
 */
#include "platform/scene/ObjectCopy.h"

#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// References travel through the copy as the original object's slot and generation.
class CopySaveContext : public SaveContext {
public:
    CopySaveContext() { includeState = false; }
    Json SaveRef(const Object* target) override {
        if (!target) return nullptr;
        return Json{{"$object", {target->objectSlot(), target->objectGeneration()}}};
    }
};

class CopyLoadContext : public LoadContext {
public:
    CopyLoadContext(Scene& scene, const std::unordered_map<const Object*, Object*>& remap)
        : LoadContext("(copy)", &scene, &scene.assets()), remap_(remap) {}

    void LoadRef(const Json& value, std::string kind, Accept accept, Assign assign) override {
        (void)kind;
        // The value has the form written by CopySaveContext; the Handle codec deals with null
        // itself and does not call LoadRef for it.
        uint32_t slot = value["$object"][0], generation = value["$object"][1];
        Object* original = Object::Lookup(slot, generation);
        deferred_.push_back({path, nullptr, [this, original, accept, assign] {
                                 if (!original) return;  // destroyed since: stays none
                                 auto it = remap_.find(original);
                                 // accept turns the object into the kind the field wants, such as
                                 // a node into one of its components, or gives null, which leaves
                                 // the field none.
                                 Object* target =
                                     accept(it != remap_.end() ? it->second : original);
                                 if (target) assign(target);
                             }});
    }

private:
    // Borrowed, so the map must outlive this context.
    const std::unordered_map<const Object*, Object*>& remap_;
};

struct PendingComponent {
    const Component* original;
    Component* copy;
};

SceneNode& CopyTree(Scene& scene, const SceneNode& original, SceneNode* parent,
                    std::unordered_map<const Object*, Object*>& remap,
                    std::vector<PendingComponent>& components) {
    SceneNode& copy = scene.CreateNode(original.name(), parent);
    copy.SetTag(original.tag());
    copy.SetLayer(original.layer());
    copy.SetActive(original.activeSelf());
    copy.SetLocalPosition(original.localPosition());
    copy.SetLocalRotation(original.localRotation());
    copy.SetLocalScale(original.localScale());
    remap[&original] = &copy;
    for (const auto& c : original.components()) {
        if (c->destroying()) continue;
        const TypeInfo* info = c->typeInfo();
        if (!info || !info->create) {
            Log::Warning(Str() << "copy of '" << original.Path()
                               << "': skipped a component of an unregistered type");
            continue;
        }
        Component& cc = copy.AddComponent(info->create());
        cc.SetEnabled(c->enabled());
        remap[c.get()] = &cc;
        components.push_back({c.get(), &cc});
    }
    // Children being destroyed are left out with their whole sub-tree, so the copy can be smaller
    // than the original.
    for (const SceneNode* child : original.children())
        if (!child->destroying()) CopyTree(scene, *child, &copy, remap, components);
    return copy;
}

}  // namespace

SceneNode& CopyObject(Scene& scene, const SceneNode& original, SceneNode* parent) {
    std::unordered_map<const Object*, Object*> remap;
    std::vector<PendingComponent> components;
    SceneNode& root = CopyTree(scene, original, parent, remap, components);
    CopySaveContext save;
    CopyLoadContext load(scene, remap);
    for (const PendingComponent& p : components) {
        const TypeInfo& info = *p.original->typeInfo();
        // toOwner takes a non-const pointer, though the original is only read here. It also yields
        // the address of the concrete type, which the field accessors cast back to from void.
        Component* from = const_cast<Component*>(p.original);
        Json fields = detail::SaveFields(info, info.toOwner(from), save);
        detail::LoadFields(info, info.toOwner(p.copy), fields, load, info.name);
    }
    load.ResolveDeferred();
    return root;
}

}  // namespace aloft
