/*
 * Asks Bullet for the contacts of each trigger, turns them into (trigger id, other id) pairs and
 * compares these with the pairs of the previous Update, so that an overlap is reported when it
 * starts and not while it lasts. Probe searches the old pairs, so Remember may replace them only
 * after the last trigger is probed. Dispatch is separate and works from handles, because the hooks
 * it calls can change the scene.
 */
#include "platform/physics/TriggerTracker.h"

#include <algorithm>

#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderCore.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

// Collects the objects that overlap the trigger, each once, in id order.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<const CollisionTag*> found;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Written as a negation so that a distance that is not a number is dropped along with 0
        // and positive ones.
        if (!(cp.getDistance() < 0)) return 0;
        // Bullet may hand over the pair in either order, so the trigger's own side is found by
        // comparing with self.
        const btCollisionObject* other =
            a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
        auto* tag = static_cast<const CollisionTag*>(other->getUserPointer());
        if (tag && std::find(found.begin(), found.end(), tag) == found.end()) found.push_back(tag);
        return 0;
    }
};

}  // namespace

std::vector<TriggerTracker::Entry> TriggerTracker::Update(btCollisionWorld& world,
                                                          const std::vector<Collider*>& triggers,
                                                          const uint32_t* masks) {
    std::vector<std::pair<uint64_t, uint64_t>> now;
    std::vector<Entry> entries;
    for (Collider* t : triggers)
        Probe(world, *t, static_cast<int>(masks[t->node().layer()]), now, entries);
    Remember(std::move(now));
    return entries;
}

void TriggerTracker::Probe(btCollisionWorld& world, Collider& trigger, int mask,
                           std::vector<std::pair<uint64_t, uint64_t>>& now,
                           std::vector<Entry>& entries) const {
    ColliderCore& core = trigger.core();
    // A trigger without an object adds no pairs, so what it touched is forgotten and is reported
    // afresh once it overlaps again.
    if (!core.object) return;
    Overlaps overlaps;
    overlaps.self = core.object.get();
    // Bullet's default filter wants each side's group bit in the other's mask, so the query
    // carries the trigger's layer as a bit as well as the mask.
    overlaps.m_collisionFilterGroup =
        static_cast<int>(1u << static_cast<unsigned>(trigger.node().layer()));
    overlaps.m_collisionFilterMask = mask;
    world.contactTest(core.object.get(), overlaps);
    // Contacts come in no useful order; ids make the order of the entries, and so of the hook
    // calls, repeatable.
    std::sort(overlaps.found.begin(), overlaps.found.end(),
              [](const CollisionTag* x, const CollisionTag* y) { return x->id < y->id; });
    for (const CollisionTag* tag : overlaps.found) {
        bool isBody = tag->kind == CollisionTag::Kind::Body;
        // The body the trigger rides with (the whole assembly, when that body is welded).
        if (isBody && core.owner &&
            (tag->body == core.owner || (core.owner->core() && core.owner->core()->host() &&
                                         &core.owner->core()->host()->owner() == tag->body)))
            continue;
        if (!isBody && !core.owner) continue;  // two things that never move
        std::pair<uint64_t, uint64_t> key{core.id, tag->id};
        // Recorded even when the pair is old: if it were left out of now, the next Update would
        // take the same overlap for a new one.
        now.push_back(key);
        if (!std::binary_search(touching_.begin(), touching_.end(), key))
            entries.push_back({Handle<SceneNode>(&trigger.node()), Handle<SceneNode>(tag->node)});
    }
}

void TriggerTracker::Remember(std::vector<std::pair<uint64_t, uint64_t>> now) {
    // The binary search in Probe relies on this order.
    std::sort(now.begin(), now.end());
    touching_ = std::move(now);
}

void TriggerTracker::Dispatch(const std::vector<Entry>& entries) {
    // Hooks may add or destroy objects: work from handles and snapshots.
    for (const Entry& e : entries) {
        SceneNode* trigger = e.trigger.get();
        SceneNode* other = e.other.get();
        // Looked up per entry, since a hook run for an earlier entry may have destroyed either
        // node.
        if (!trigger || !other || trigger->destroying() || other->destroying()) continue;
        std::vector<Handle<Component>> hooks;
        for (const auto& c : trigger->components()) hooks.emplace_back(c.get());
        for (const Handle<Component>& h : hooks) {
            Component* c = h.get();
            SceneNode* o = e.other.get();
            if (c && o && c->started() && c->isActiveAndEnabled()) c->onZoneEntered(*o);
        }
    }
}

}  // namespace aloft
