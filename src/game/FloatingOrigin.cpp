/*
 * Moves the scene back by this node's position once the node strays too far from the origin.
 * onStart squares the distances and, if asked, gathers nodes and bodies once; onLateFrame then
 * runs the check. A shift records the offset first, then moves the roots and trail particles and
 * resets sleep thresholds; listeners are told last, when the nodes already stand in their new
 * places. The gathered lists and the trail are static, so all instances share them.
 */
#include "game/FloatingOrigin.h"

#include <limits>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"

namespace aloft {

std::vector<Handle<SceneNode>> FloatingOriginAdvanced::collectedNodes;
std::vector<Handle<RigidBody>> FloatingOriginAdvanced::physicsObjects;
Handle<ParticleSystem> FloatingOriginAdvanced::trailSystem;
ALOFT_SHARED_STATIC(FloatingOriginNodes, FloatingOriginAdvanced::collectedNodes,
                    "FloatingOriginAdvanced::CollectObjectsOnce", Scene)
ALOFT_SHARED_STATIC(FloatingOriginBodies, FloatingOriginAdvanced::physicsObjects,
                    "FloatingOriginAdvanced::CollectObjectsOnce", Scene)
ALOFT_SHARED_STATIC(FloatingOriginTrail, FloatingOriginAdvanced::trailSystem,
                    "FloatingOriginAdvanced::onStart", Scene)

namespace {

std::vector<Handle<SceneNode>> ActiveNodes(const Scene& scene) {
    std::vector<Handle<SceneNode>> out;
    scene.ForEachNode([&](SceneNode& n) {
        if (n.activeInHierarchy()) out.emplace_back(&n);
    });
    return out;
}

std::vector<Handle<RigidBody>> ActiveBodies(const Scene& scene) {
    std::vector<Handle<RigidBody>> out;
    for (RigidBody* b : scene.FindComponents<RigidBody>()) out.emplace_back(b);
    return out;
}

// A node with no components of its own only groups its children (an aircraft's parts, a fleet):
// its children move instead of it, so that it stays where it was authored. Moved itself, it
// would drift away by the sum of all shifts while its children stay near the origin, their local
// positions growing as large and as coarse as the distance flown (a centimetre per part at 131 km).
void Shift(SceneNode& n, Vec3 p) {
    if (n.components().empty() && n.childCount() > 0) {
        for (SceneNode* child : n.children()) Shift(*child, p);
        return;
    }
    n.SetPosition(n.position() - p);
}

}  // namespace

void FloatingOriginAdvanced::onStart() {
    // Only the squares are compared later, so a change to distance takes effect once they are
    // computed again.
    distanceSqr = distance * distance;
    physicsDistanceSqr = physicsDistance * physicsDistance;
    if (collectObjectsOnce) CollectObjectsOnce();
    if (SceneNode* trail = trailRenderer.get()) {
        trailSystem = trail->GetComponent<ParticleSystem>();
        if (ParticleSystem* ps = trailSystem.get()) {
            const size_t count = static_cast<size_t>(std::max(ps->maxParticles, 0));
            if (particles_.size() < count) particles_.resize(count);
        }
    }
    absolutePosition = node().position();
}

// Calling this again rebuilds the lists. While collectObjectsOnce is set, shifts go by the last
// gathering, so a root created after it is not moved.
void FloatingOriginAdvanced::CollectObjectsOnce() {
    collectedNodes = ActiveNodes(scene());
    if (checkPhysics) physicsObjects = ActiveBodies(scene());
}

void FloatingOriginAdvanced::onLateFrame() {
    ManageFloatingOrigin();
}

void FloatingOriginAdvanced::ManageFloatingOrigin() {
    originChanged = false;
    // Copied before anything moves, because the loop below moves this node too. absolutePosition
    // needs the old offset: with 200 on x and the node at 101 it is 301; the shift then makes the
    // offset 301 and the node 0, which still adds up to 301.
    const Vec3 p = node().position();
    absolutePosition = p + worldOffset;
    if (p.SqrLength() <= distanceSqr) return;
    worldOffset = worldOffset + p;
    scene().NoteWorldShift(p);
    originChanged = true;

    if (!collectObjectsOnce) objects_ = ActiveNodes(scene());
    for (const Handle<SceneNode>& h : collectObjectsOnce ? collectedNodes : objects_) {
        SceneNode* n = h.get();  // none once destroyed
        // Children follow their root: shifting a root at 100 by 100 brings its child from 150 to
        // 50, and moving the child again would put it at -50. The parent is looked up now, not at
        // gathering, so a node detached since then moves as a root.
        if (n && !n->parent()) Shift(*n, p);
    }

    if (checkParticles && trailRenderer) {
        if (ParticleSystem* ps = trailSystem.get()) {
            const int n = ps->GetParticles(particles_);
            for (int i = 0; i < n; ++i) particles_[static_cast<size_t>(i)].position -= p;
            ps->SetParticles(particles_, n);
        }
    }

    if (checkPhysics && physicsDistance > 0.0f) {
        std::vector<Handle<RigidBody>> fresh;
        if (!collectObjectsOnce) fresh = ActiveBodies(scene());
        for (const Handle<RigidBody>& h : collectObjectsOnce ? physicsObjects : fresh) {
            RigidBody* b = h.get();
            if (!b) continue;
            // Measured after the move, so from the new origin. Far bodies get the largest
            // threshold so that they can sleep, nearer ones get the default back; both are revised
            // only at a shift.
            const bool far = b->node().position().SqrLength() > physicsDistanceSqr;
            b->SetSleepThreshold(far ? std::numeric_limits<float>::max() : defaultSleepThreshold);
        }
    }

    for (Component* c : scene().FindComponents<Component>())
        if (auto* listener = dynamic_cast<WorldShiftListener*>(c)) listener->OnWorldShift(p);
}

void FloatingOriginAdvanced::Reflect(Reflection<FloatingOriginAdvanced>& r) {
    ALOFT_FIELD(r, distance).Range(0.0, 1e6);
    ALOFT_FIELD(r, collectObjectsOnce);
    ALOFT_FIELD(r, checkParticles);
    ALOFT_FIELD(r, checkPhysics);
    ALOFT_FIELD(r, physicsDistance).Range(0.0, 1e6);
    ALOFT_FIELD(r, defaultSleepThreshold).Range(0.0, 1e6);
    ALOFT_FIELD(r, trailRenderer);
    ALOFT_COMPUTED(r, distanceSqr);
    ALOFT_COMPUTED(r, physicsDistanceSqr);
    ALOFT_COMPUTED(r, absolutePosition);
    ALOFT_COMPUTED(r, worldOffset);
    ALOFT_COMPUTED(r, originChanged);
    ALOFT_STATE(r, objects);
}

void FloatingOrigin::Reflect(Reflection<FloatingOrigin>& r) {
    ALOFT_FIELD(r, objs);
}

ALOFT_COMPONENT(FloatingOriginAdvanced)
ALOFT_COMPONENT(FloatingOrigin)

}  // namespace aloft
