#include "platform/physics/WorldCore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderCore.h"
#include "platform/physics/ContactMaterial.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Joint.h"
#include "platform/physics/JointFrames.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// The search starts at the node itself and passes over bodies that are not live, so the colliders
// of a disabled body fall to the next live one above it. It reads the live flags, which must be up
// to date.
RigidBody* NearestLiveBody(const SceneNode& node) {
    for (const SceneNode* n = &node; n; n = n->parent()) {
        RigidBody* rb = n->GetComponent<RigidBody>();
        if (rb && rb->core() && rb->core()->live) return rb;
    }
    return nullptr;
}

// Pairs with a body held out of this pass (a dynamic body flagged static) are left as they are,
// contacts and all, until its own pass (Bullet skips a pair only when neither side is active,
// and kinematic bodies are). Installed only for the passes of a split step.
void NearUnlessHeld(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                    const btDispatcherInfo& info) {
    auto held = [](const btBroadphaseProxy* p) {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        const btRigidBody* body = btRigidBody::upcast(o);
        return body && o->isStaticObject() && body->getInvMass() > 0;
    };
    if (held(pair.m_pProxy0) || held(pair.m_pProxy1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, written
// through when made: 4.2 MiB for every world. A scene of a few aircraft and its ground has tens
// of touching pairs; past the pools Bullet allocates each one on the heap instead.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

WorldCore::WorldCore(Scene& scene)
    : scene_(&scene),
      config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get())) {
    for (uint32_t& m : masks_) m = 0xffffffffu;
    contact_material::Install();
    // Two friction directions per contact: with Bullet's one (along the sliding), a wheel or skid
    // at rest under a steady side push creeps across the other.
    world_->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Twice Bullet's 10 iterations: a light wheel between a heavy airframe and the ground
    // (20 g under 1.2 kg) slid sideways at a few cm/s under a steady push with 10 (a parked
    // trainer in wind swung 41 degrees in 20 s; 6 with 20). Costs only where bodies touch or
    // are jointed.
    world_->getSolverInfo().m_numIterations = 20;
    // ...stopping early once the step's impulses have settled (the squared residual under
    // 1e-9), as a joint in flight does in a few: the trainer's 60 s from the runway ran at
    // 377x real time with 20 full sweeps, 446x with this.
    world_->getSolverInfo().m_leastSquaresResidualThreshold = 1e-9f;
    // Static colliders keep their boxes until we move them (and then update them ourselves).
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, 0, 0));  // each body gets its own (useGravity)
}

// Joints go first because their constraints refer to the bodies. Collision objects and bodies then
// leave the Bullet world before the cores that own them are reset.
WorldCore::~WorldCore() {
    // Components unregister in onDestroy; whatever is left goes without touching its owner.
    for (Joint* j : joints_) j->Detach(*this), j->world_ = nullptr;
    for (Collider* c : colliders_) {
        ColliderCore& cc = c->core();
        if (cc.inWorld) world_->removeCollisionObject(cc.object.get());
        cc = ColliderCore{};
        c->world_ = nullptr;
    }
    for (RigidBody* rb : bodies_) {
        if (rb->core_ && rb->core_->inWorld) world_->removeRigidBody(&rb->core_->body());
        rb->core_.reset();
        rb->world_ = nullptr;
    }
}

btDiscreteDynamicsWorld& WorldCore::dynamics() {
    return *world_;
}

// --- registration

void WorldCore::Register(RigidBody& rb) {
    if (rb.world_ == this) return;
    rb.world_ = this;
    // Bodies and colliders draw from one counter, so an id never stands for both a body and a
    // collider.
    rb.core_ = std::make_unique<BodyCore>(rb, nextId_++);
    bodies_.push_back(&rb);
    structureDirty_ = true;
    regroup_ = true;
}

void WorldCore::Unregister(RigidBody& rb) {
    auto it = std::find(bodies_.begin(), bodies_.end(), &rb);
    if (it == bodies_.end()) return;
    // Has to run while the core still exists: it splits a welded assembly and detaches the joints
    // that use this body.
    if (rb.core_) RemoveBody(*rb.core_);
    // Reassign never picks the role None for a live collider, so clearing it here makes the next
    // pass see a change and set the collider up under its new owner.
    for (Collider* c : colliders_)
        if (c->core().owner == &rb)
            c->core().owner = nullptr, c->core().role = ColliderCore::Role::None;
    bodies_.erase(it);
    std::erase(sceneOrder_, &rb);
    regroup_ = true;
    rb.core_.reset();
    rb.world_ = nullptr;
    structureDirty_ = true;
}

void WorldCore::Register(Collider& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    c.core().id = nextId_++;
    colliders_.push_back(&c);
    structureDirty_ = true;
}

void WorldCore::Unregister(Collider& c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), &c);
    if (it == colliders_.end()) return;
    ColliderCore& cc = c.core();
    // The part leaves its body's shape before the core is reset below, which releases the
    // collider's own shape.
    if (cc.role == ColliderCore::Role::Part && cc.owner && cc.owner->core_)
        cc.owner->core_->RemovePart(c, *world_);
    if (cc.inWorld) world_->removeCollisionObject(cc.object.get());
    colliders_.erase(it);
    std::erase(triggers_, &c);
    cc = ColliderCore{};
    c.world_ = nullptr;
    structureDirty_ = true;
}

void WorldCore::Register(Joint& j) {
    if (j.world_ == this) return;
    j.world_ = this;
    joints_.push_back(&j);
    // A joint can change which bodies are welded but not the role of a collider, so a full
    // reassignment is not needed.
    regroup_ = true;
}

void WorldCore::Unregister(Joint& j) {
    auto it = std::find(joints_.begin(), joints_.end(), &j);
    if (it == joints_.end()) return;
    // Detach comes while the joint still belongs to this world, as its constraint has to leave
    // Bullet.
    j.Detach(*this);
    joints_.erase(it);
    j.world_ = nullptr;
    regroup_ = true;
}

// --- keeping Bullet in line with the scene

bool WorldCore::IsLive(const RigidBody& rb) const {
    // Of several RigidBody components on one node, only the one that GetComponent returns can be
    // live.
    return rb.isActiveAndEnabled() && rb.node().GetComponent<RigidBody>() == &rb;
}

// Joints come last since their constraints are built on the Bullet bodies that FlushBodies
// prepares.
void WorldCore::Flush() {
    FlushBodies();
    for (Collider* c : colliders_) c->core().SyncStandalone(*c, *world_, masks_);
    for (Joint* j : joints_) j->Sync(*this);
}

void WorldCore::FlushBodies() {
    const Vec3 g = scene_->sceneSettings().gravity;
    // A gravity that is not finite is ignored and the last good value stays in use.
    if (g.IsFinite()) gravity_ = g;
    if (!structureDirty_) {
        // Shown, hidden, switched or moved to another parent since the last look.
        for (RigidBody* rb : bodies_)
            if (IsLive(*rb) != rb->core_->live || rb->node().parent() != rb->core_->parent)
                structureDirty_ = true;
        for (Collider* c : colliders_)
            if (c->isActiveAndEnabled() != c->core().live || c->node().parent() != c->core().parent)
                structureDirty_ = true;
    }
    // A new set of live bodies also changes sceneOrder_, which Regroup indexes, so the groups are
    // worked out again even when the welds are the same.
    if (structureDirty_) Reassign(), regroup_ = true;
    Regroup();
    // Shapes come before bodies because a changed part marks its body dirty, and SyncBodies then
    // rebuilds it in the same flush.
    SyncShapes();
    SyncBodies();
    // Emptied last: until SyncBodies has rebuilt the bodies, they may still point to shapes that
    // were replaced in SyncShapes.
    retired_.clear();
}

void WorldCore::Reassign() {
    structureDirty_ = false;
    // Bodies are brought up to date before the colliders, because NearestLiveBody reads their live
    // flags.
    for (RigidBody* rb : bodies_) {
        BodyCore& core = *rb->core_;
        core.live = IsLive(*rb);
        core.parent = rb->node().parent();
        if (!core.live && core.inWorld) RemoveBody(core);
    }
    std::vector<std::vector<Collider*>> parts(bodies_.size());
    std::vector<Collider*> triggers;
    for (Collider* c : colliders_) {
        ColliderCore& cc = c->core();
        cc.live = c->isActiveAndEnabled();
        cc.parent = c->node().parent();
        RigidBody* owner = cc.live ? NearestLiveBody(c->node()) : nullptr;
        // The order of the tests matters. A trigger under a body stays a Trigger but keeps its
        // owner, which lets the tracker skip that body; a collider that is staticOnly becomes
        // Static even under a live body.
        ColliderCore::Role role = !cc.live                    ? ColliderCore::Role::None
                                  : c->isTrigger              ? ColliderCore::Role::Trigger
                                  : owner && !c->staticOnly() ? ColliderCore::Role::Part
                                                              : ColliderCore::Role::Static;
        if (role != ColliderCore::Role::Trigger && role != ColliderCore::Role::Part)
            owner = nullptr;
        // The old role and owner are still needed here to take the part out of its former body, so
        // they are overwritten last.
        if (role != cc.role || owner != cc.owner) {
            if (cc.inWorld) world_->removeCollisionObject(cc.object.get());
            cc.inWorld = false;
            cc.object.reset();
            if (cc.role == ColliderCore::Role::Part && cc.owner && cc.owner->core_)
                cc.owner->core_->RemovePart(*c, *world_);
            cc.role = role;
            cc.owner = owner;
        }
        if (role == ColliderCore::Role::Part) {
            // parts runs parallel to bodies_, so slot i collects the colliders of bodies_[i].
            size_t i = static_cast<size_t>(std::find(bodies_.begin(), bodies_.end(), owner) -
                                           bodies_.begin());
            parts[i].push_back(c);
        }
        if (role == ColliderCore::Role::Trigger) triggers.push_back(c);
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyCore& core = *bodies_[i]->core_;
        // The lists are compared in order, so a body whose parts did not change is spared a
        // rebuild.
        if (core.parts != parts[i]) {
            core.parts = std::move(parts[i]);
            core.dirty = true;
        }
    }
    triggers_ = std::move(triggers);
    sceneOrder_.clear();
    // Scene order, not order of registration, decides the host of a welded group and the order in
    // which Step visits the bodies.
    scene_->ForEachNode([&](SceneNode& n) {
        RigidBody* rb = n.GetComponent<RigidBody>();
        if (rb && rb->world_ == this && rb->core_->live) sceneOrder_.push_back(rb);
    });
}

void WorldCore::SyncShapes() {
    for (Collider* c : colliders_) {
        ColliderCore& cc = c->core();
        if (cc.role == ColliderCore::Role::None) continue;
        const bool changed = cc.UpdateShape(*c, retired_);
        if (cc.role == ColliderCore::Role::Part) {
            BodyCore& owner = *cc.owner->core_;
            // A new shape always dirties the owner. With the same shape, the pose in the body's
            // frame is compared with the one last placed; a collider on the body's own node cannot
            // move against it and skips this.
            if (changed) {
                owner.dirty = true;
            } else if (!owner.dirty && &c->node() != &cc.owner->node()) {
                // A child collider moved against its body's node: rebuild the body.
                Vec3 p;
                Quat q;
                BodyCore::PartPose(cc.owner->node(), *c, p, q);
                if (p != cc.placedPosition || !(q == cc.placedRotation)) owner.dirty = true;
            }
        } else if (changed && cc.object) {
            // A standalone object takes its new shape by leaving and rejoining.
            if (cc.inWorld) world_->removeCollisionObject(cc.object.get());
            cc.inWorld = false;
            cc.object->setCollisionShape(cc.shape.get());
        }
    }
}

void WorldCore::SetFilter(btCollisionWorld& world, btCollisionObject& object, int layer,
                          uint32_t mask) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    // Without a proxy the object is not in the world, and there is no filter to change.
    if (!proxy) return;
    proxy->m_collisionFilterGroup = GroupOf(layer);
    proxy->m_collisionFilterMask = static_cast<int>(mask);
    // Rebuilding the proxy drops its pairs, so bodies that touch now fall apart.
    world.refreshBroadphaseProxy(&object);
    // Forced, so that a sleeping body notices that its support may be gone.
    object.activate(true);
}

// Three passes: members pass their changes up to their hosts, hosts and single bodies are brought
// up to date, and then members moved by code are handled. The first must finish before the second,
// since a host may come earlier in bodies_ than its members.
void WorldCore::SyncBodies() {
    // A member's changes rebuild its host, which builds the member's frame with its own.
    for (RigidBody* rb : bodies_) {
        BodyCore& core = *rb->core_;
        if (!core.live) continue;
        if (BodyCore* host = core.host()) {
            // A member's mass counts towards the assembly's, so a new mass calls for the same
            // rebuild as a new shape.
            if (core.dirty || !core.built() || core.appliedMass != rb->mass()) host->dirty = true;
        } else if (!core.members().empty() && core.appliedMass != rb->mass()) {
            core.dirty = true;
        }
    }
    for (RigidBody* rb : bodies_) {
        BodyCore& core = *rb->core_;
        if (!core.live || core.host()) continue;
        if (core.dirty || !core.built()) {
            // A kinematic body is not placed at its node here, because Step spreads that move over
            // the substeps and Bullet needs the old pose to get a velocity.
            core.Rebuild(*world_);
        } else if (!rb->isKinematic() && core.NodeMoved()) {
            core.PlaceAtNode();
        }
        btRigidBody& body = core.body();
        if (core.appliedMass != rb->mass() || core.appliedKinematic != rb->isKinematic()) {
            // Bullet keeps kinematic and dynamic bodies apart: switching means leaving the world.
            if (core.inWorld && core.appliedKinematic != rb->isKinematic()) RemoveBody(core);
            core.ApplyMassProperties();
        }
        Vec3 g = rb->useGravity() ? gravity_ : Vec3{};
        // With gravity -9.81, a host of 3 kg that uses gravity and a member of 1 kg that does not
        // give -9.81 * 3 / 4, about -7.36.
        if (!core.members().empty()) {
            // Each member falls with its own gravity; the assembly with their mass average.
            g = g * rb->mass();
            for (const BodyCore* m : core.members())
                if (m->owner().useGravity()) g += gravity_ * m->owner().mass();
            g = g * (1.0f / core.assemblyMass());
        }
        if (g != core.appliedGravity) {
            body.setGravity(ToBt(g));
            core.appliedGravity = g;
        }
        // A body that joins now gets its filter from AddBody; one already in the world needs
        // SetFilter only when its node changed layer.
        if (!core.inWorld)
            AddBody(core);
        else if (core.layer != rb->node().layer())
            SetFilter(*world_, body, rb->node().layer(), masks_[rb->node().layer()]),
                core.layer = rb->node().layer();
    }
    // A member moved by code carries its assembly along.
    for (RigidBody* rb : bodies_) {
        BodyCore& core = *rb->core_;
        if (core.live && core.host() && core.built() && core.NodeMoved()) core.PlaceAtNode();
    }
}

// Finds the sets of bodies joined by welds and gives each set one host whose Bullet body stands
// for all of them. It first checks whether anything changed, since regrouping detaches joints and
// rebuilds bodies.
void WorldCore::Regroup() {
    // Asked at every flush: the list is kept to spare an allocation each time.
    std::vector<std::pair<RigidBody*, RigidBody*>>& welds = weldsNow_;
    welds.clear();
    for (Joint* j : joints_) {
        RigidBody *a = nullptr, *b = nullptr;
        if (j->Welds(a, b) && a->world_ == this && b->world_ == this && a->core_->live &&
            b->core_->live)
            welds.emplace_back(a, b);
    }
    // regroup_ forces a pass even with equal welds, for example after the bodies or their scene
    // order changed.
    if (!regroup_ && welds == welds_) return;
    regroup_ = false;
    welds_ = welds;

    // Welded sets over the live bodies; each set's host is its first body in scene order.
    const size_t n = sceneOrder_.size();
    // Union-find over indices into sceneOrder_: each body starts as its own root, and find
    // shortens the paths it walks.
    std::vector<size_t> root(n);
    for (size_t i = 0; i < n; ++i) root[i] = i;
    auto find = [&](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    auto indexOf = [&](RigidBody* rb) {
        return static_cast<size_t>(std::find(sceneOrder_.begin(), sceneOrder_.end(), rb) -
                                   sceneOrder_.begin());
    };
    for (auto [a, b] : welds) {
        size_t ia = indexOf(a), ib = indexOf(b);
        if (ia == n || ib == n) continue;
        ia = find(ia), ib = find(ib);
        // The smaller index becomes the root, which makes the host the first body in scene order.
        // Welds (2, 5) and then (0, 5) set root[5] = 2 and root[2] = 0, so body 0 hosts both.
        if (ia != ib) root[std::max(ia, ib)] = std::min(ia, ib);
    }
    bool same = true;
    for (RigidBody* rb : bodies_) {
        const BodyCore& core = *rb->core_;
        const size_t i = indexOf(rb);
        // A body that is not live, or is its own root, should have no host. When every body
        // already has the host it should, the assemblies are left as they are.
        const RigidBody* want = i == n || find(i) == i ? nullptr : sceneOrder_[find(i)];
        if ((core.host() ? &core.host()->owner() : nullptr) != want) same = false;
    }
    if (same) return;

    // Read before any assembly is dissolved, while members still report the motion they have in
    // it.
    std::vector<Vec3> v(n), w(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = sceneOrder_[i]->velocity();
        w[i] = sceneOrder_[i]->angularVelocity();
    }
    for (RigidBody* rb : bodies_)
        if (!rb->core_->members().empty()) Dissolve(*rb->core_);
    std::vector<Vec3> momentum(n);
    std::vector<float> mass(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const size_t h = find(i);
        // The new assembly keeps the linear momentum of its bodies: 2 kg at 3 m/s welded to 1 kg
        // at rest moves on at 2 m/s. The spin is taken from the host alone.
        momentum[h] += v[i] * sceneOrder_[i]->mass();
        mass[h] += sceneOrder_[i]->mass();
        if (h == i) continue;
        BodyCore& member = *sceneOrder_[i]->core_;
        // The member's own Bullet body leaves the world, as the host's body now carries it. The
        // old assemblies are dissolved by now, so this does not split the one being built.
        RemoveBody(member);
        sceneOrder_[h]->core_->AddMember(member);
    }
    for (size_t i = 0; i < n; ++i)
        if (find(i) == i && !sceneOrder_[i]->core_->members().empty())
            sceneOrder_[i]->core_->CarryVelocity(ToBt(momentum[i] * (1.0f / mass[i])), ToBt(w[i]));
}

// Takes a host or a member and splits the whole assembly either way. Joints of each body in it are
// detached before the members are released, since their anchors are set in the frame of the shared
// body.
void WorldCore::Dissolve(BodyCore& core) {
    BodyCore& host = core.host() ? *core.host() : core;
    DetachJointsOf(host.owner());
    for (BodyCore* m : host.members()) DetachJointsOf(m->owner());
    host.ReleaseMembers();
    // When Regroup itself dissolves assemblies, this asks for one more pass at the next flush,
    // which ends at the comparison of hosts if nothing else changed.
    regroup_ = true;
}

void WorldCore::AddBody(BodyCore& core) {
    // The layer is kept in the core so that SyncBodies can notice when the node's layer differs
    // from the one Bullet was given.
    core.layer = core.owner().node().layer();
    world_->addRigidBody(&core.body(), GroupOf(core.layer), static_cast<int>(masks_[core.layer]));
    core.inWorld = true;
    if (!core.owner().isKinematic()) core.body().activate(true);
}

void WorldCore::RemoveBody(BodyCore& core) {
    // Comes before the inWorld test because a welded member is not in the world itself, yet its
    // assembly still has to be split.
    if (core.welded()) Dissolve(core);
    if (!core.inWorld) return;
    // Bullet constraints point to their bodies, so they must be gone before the body is.
    DetachJointsOf(core.owner());
    world_->removeRigidBody(&core.body());
    core.inWorld = false;
}

// The joints stay in joints_, so the next Flush calls Sync on them again.
void WorldCore::DetachJointsOf(const RigidBody& body) {
    for (Joint* j : joints_)
        if (j->Uses(body)) j->Detach(*this);
}

// Gives the built core between steps, flushing only when something about this body or the
// structure is out of date. Standalone colliders and joints are not synced here. The result is
// null for a body of another world or one that is not live.
BodyCore* WorldCore::EnsureBuilt(RigidBody& rb) {
    if (rb.world_ != this) return nullptr;
    BodyCore& core = *rb.core_;
    if (structureDirty_ || !core.built() || core.dirty || core.appliedMass != rb.mass() ||
        core.appliedKinematic != rb.isKinematic())
        FlushBodies();
    return core.live && core.built() ? &core : nullptr;
}

void WorldCore::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning(Str() << "IgnoreLayerCollision(" << a << ", " << b
                           << "): layers are 0..31; ignored");
        return;
    }
    uint32_t bitA = 1u << static_cast<unsigned>(a), bitB = 1u << static_cast<unsigned>(b);
    // Both masks change because the filter is tested from both sides. Ignoring layers 3 and 5
    // clears bit 5 in masks_[3] and bit 3 in masks_[5].
    masks_[a] = ignore ? masks_[a] & ~bitB : masks_[a] | bitB;
    masks_[b] = ignore ? masks_[b] & ~bitA : masks_[b] | bitA;
    for (RigidBody* rb : bodies_) {
        BodyCore& core = *rb->core_;
        // Goes by the layer Bullet was last given, not the node's; a pending change of layer picks
        // up the new masks in SyncBodies.
        if (core.inWorld && (core.layer == a || core.layer == b))
            SetFilter(*world_, core.body(), core.layer, masks_[core.layer]);
    }
    for (Collider* c : colliders_) {
        ColliderCore& cc = c->core();
        if (cc.inWorld && (cc.layer == a || cc.layer == b))
            SetFilter(*world_, *cc.object, cc.layer, masks_[cc.layer]);
    }
}

bool WorldCore::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // One side is enough, as IgnoreLayerCollision keeps the two masks symmetric. Layers out of
    // range count as not ignored.
    return (masks_[a] & (1u << static_cast<unsigned>(b))) == 0;
}

// --- stepping

float WorldCore::StaticContactImpulse(const btCollisionObject& body) const {
    auto it = staticImpulse_.find(&body);
    return it == staticImpulse_.end() ? 0.0f : it->second;
}

// A hard hit may fall in any substep: what a body's contacts with static objects pushed with
// is summed over all of them (the manifolds only keep the last substep's impulses).
void WorldCore::GatherStaticContacts(int pass) {
    btDispatcher& dispatcher = *world_->getDispatcher();
    const bool first = pass == passes_.front();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const btCollisionObject* moving = a->isStaticObject() ? b : a;
        if (moving->isStaticObject() || !(a->isStaticObject() || b->isStaticObject())) continue;
        // Each body's contacts count in its own pass (kinematic ones in the first).
        if (passes_.size() > 1) {
            const int mover = MoverOf(moving);
            if (mover >= 0 ? need_[static_cast<size_t>(mover)] != pass : !first) continue;
        }
        float sum = 0.0f;
        for (int k = 0; k < m->getNumContacts(); ++k)
            sum += m->getContactPoint(k).getAppliedImpulse();
        if (sum > 0.0f) staticImpulse_[moving] += sum;
    }
}

// The mover (a host or a body of its own, dynamic, in the world) that moves a collision object,
// or -1.
int WorldCore::MoverOf(const btCollisionObject* object) const {
    auto* tag = object ? static_cast<const CollisionTag*>(object->getUserPointer()) : nullptr;
    if (!tag || tag->kind != CollisionTag::Kind::Body || !tag->body || !tag->body->core_) return -1;
    const BodyCore* core = tag->body->core_.get();
    if (core->host()) core = core->host();
    return core->group;
}

void WorldCore::FormGroups(float dt) {
    movers_.clear();
    need_.clear();
    int fewest = kMaxSubsteps, most = 1;
    for (RigidBody* rb : sceneOrder_) {
        BodyCore& core = *rb->core_;
        core.group = -1;
        if (core.host() || !core.inWorld || rb->isKinematic()) continue;
        core.group = static_cast<int>(movers_.size());
        movers_.push_back(&core);
        const int k = std::clamp(rb->FlowSubstepsNeeded(dt), 1, kMaxSubsteps);
        need_.push_back(k);
        fewest = std::min(fewest, k), most = std::max(most, k);
    }
    jointNeed_.resize(joints_.size());
    int jointMost = 1;
    for (size_t k = 0; k < joints_.size(); ++k) {
        jointNeed_[k] = std::clamp(joints_[k]->SubstepsNeeded(dt), 1, kMaxSubsteps);
        jointMost = std::max(jointMost, jointNeed_[k]);
    }
    // One count for every body (the usual case): the groups make no difference.
    const size_t n = movers_.size();
    if (n == 0 || (fewest == most && jointMost <= most)) return;

    root_.resize(n);
    for (size_t i = 0; i < n; ++i) root_[i] = static_cast<int>(i);
    auto find = [&](int i) {
        while (root_[static_cast<size_t>(i)] != i)
            i = root_[static_cast<size_t>(i)] =
                root_[static_cast<size_t>(root_[static_cast<size_t>(i)])];
        return i;
    };
    auto unite = [&](int a, int b) {
        if (a < 0 || b < 0) return false;
        a = find(a), b = find(b);
        if (a == b) return false;
        root_[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        return true;
    };
    // What is jointed together moves together (an aircraft with a spinning wheel is usually
    // all there is); so does what touches: bodies whose boxes overlap may collide in this step.
    jointMover_.assign(joints_.size(), -1);
    for (size_t k = 0; k < joints_.size(); ++k) {
        Joint& j = *joints_[k];
        if (!j.made_ || !j.made_->constraint) continue;
        const int a = MoverOf(&j.made_->constraint->getRigidBodyA());
        const int b = MoverOf(&j.made_->constraint->getRigidBodyB());
        unite(a, b);
        const int m = a >= 0 ? a : b;
        jointMover_[k] = m;
        if (m >= 0)
            need_[static_cast<size_t>(m)] = std::max(need_[static_cast<size_t>(m)], jointNeed_[k]);
    }
    auto span = [&] {
        fewest = kMaxSubsteps, most = 1;
        for (int k : need_) fewest = std::min(fewest, k), most = std::max(most, k);
        return fewest != most;
    };
    auto settle = [&] {
        for (size_t i = 0; i < n; ++i) {
            const size_t r = static_cast<size_t>(find(static_cast<int>(i)));
            need_[r] = std::max(need_[r], need_[i]);
        }
        for (size_t i = 0; i < n; ++i)
            need_[i] = need_[static_cast<size_t>(find(static_cast<int>(i)))];
    };
    settle();
    if (!span()) return;
    const btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        unite(MoverOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)),
              MoverOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)));
    settle();
    if (!span()) return;
    // The pairs are the broadphase's as the last step left them: a body that substeps sweeps
    // its box along this step's travel (and more) for anything it may reach before the
    // broadphase next looks, and takes it along.
    box_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const btRigidBody& body = movers_[i]->body();
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        const btVector3 travel = body.getLinearVelocity() * dt;
        const btVector3 slack(kGroupSlack, kGroupSlack, kGroupSlack);
        btVector3 from = lo, to = hi;
        from.setMin(lo + travel);
        to.setMax(hi + travel);
        box_[i] = {from - slack, to + slack};
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < n; ++i) {
            if (need_[i] == fewest) continue;
            for (size_t k = 0; k < n; ++k) {
                if (need_[k] == need_[i] || !TestAabbAgainstAabb2(box_[i].first, box_[i].second,
                                                                  box_[k].first, box_[k].second))
                    continue;
                merged |= unite(static_cast<int>(i), static_cast<int>(k));
            }
        }
        if (merged) settle();
    }
}

void WorldCore::Step(float dt) {
    Flush();
    FormGroups(dt);
    // Each group of bodies that touch (joints, contacts, overlapping boxes) takes the substeps
    // it needs; the others wait, held out of Bullet's step, so that one fast body does not put
    // the whole world on its substeps and no flight depends on a body it never touches.
    passes_.clear();
    for (int k : need_)
        if (std::find(passes_.begin(), passes_.end(), k) == passes_.end()) passes_.push_back(k);
    std::sort(passes_.begin(), passes_.end());
    if (passes_.empty()) passes_.push_back(1);
    lastSubsteps_ = passes_.back();
    staticImpulse_.clear();

    for (RigidBody* rb : sceneOrder_) {
        BodyCore& core = *rb->core_;
        if (!rb->isKinematic() || !core.inWorld) continue;
        core.kinematicFrom = core.body().getWorldTransform();
        core.kinematicTo = core.TargetFromNode();
    }
    for (int n : passes_) StepPass(dt, n, passes_.size() > 1);
    if (world_->TakeBadVelocityCount() > 0 && !warnedBadVelocity_) {
        Log::Warning(
            "physics: a body's velocity stopped being a number and was zeroed (check the forces "
            "given to it)");
        warnedBadVelocity_ = true;
    }

    for (RigidBody* rb : bodies_) rb->ClearPending();
    for (RigidBody* rb : sceneOrder_) {
        BodyCore& core = *rb->core_;
        if (!core.simulated() || rb->isKinematic()) continue;
        if (!core.WriteBack() && !warnedBadVelocity_) {
            Log::Warning(Str() << "physics: the pose of '" << rb->node().Path()
                               << "' went bad; it was put back");
            warnedBadVelocity_ = true;
        }
    }
    for (Joint* j : joints_) j->AfterStep();
    aabbsStale_ = true;
    for (RigidBody* rb : bodies_) rb->RefreshReadouts();
    ReportTriggers();
}

void WorldCore::StepPass(float dt, int n, bool split) {
    const float h = dt / static_cast<float>(n);
    const bool first = n == passes_.front();
    auto inPass = [&](int mover) {
        return mover >= 0 ? need_[static_cast<size_t>(mover)] == n : first;
    };
    // The movers of other passes sit this one out, asleep and flagged static: Bullet's islands,
    // solver, contact lists and sleep checks then pass them by (and a kinematic contact cannot
    // wake them). Their state and flags are put back after.
    held_.clear();
    passBodies_.clear();
    for (RigidBody* rb : sceneOrder_) {
        BodyCore& core = *rb->core_;
        if (!core.inWorld || core.host()) continue;
        if (rb->isKinematic() || inPass(core.group)) {
            passBodies_.push_back(&core);
            continue;
        }
        if (!split) continue;
        btRigidBody& body = core.body();
        held_.push_back({&body, body.getActivationState(), body.getDeactivationTime(),
                         body.getCollisionFlags()});
        body.forceActivationState(ISLAND_SLEEPING);
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    }
    if (split) {
        world_->BeginPass();
        dispatcher_->setNearCallback(NearUnlessHeld);
    }
    for (BodyCore* core : passBodies_) core->owner().BeginFlowStep(h);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            for (BodyCore* core : passBodies_) core->owner().RefreshFlowForces(h);
        for (BodyCore* c : passBodies_) {
            BodyCore& core = *c;
            RigidBody* rb = &core.owner();
            btRigidBody& body = core.body();
            if (rb->isKinematic()) {
                // Spread the node's move over the substeps of every pass; Bullet reads the
                // velocity from the pose before and after.
                body.setInterpolationWorldTransform(KinematicPose(core, i, n));
                body.setWorldTransform(KinematicPose(core, i + 1, n));
                continue;
            }
            Vec3 f = rb->pendingForce(), tq = rb->pendingTorque();
            if (f == Vec3{} && tq == Vec3{}) continue;
            if (!body.isActive()) body.activate(true);
            body.applyCentralForce(ToBt(f));
            body.applyTorque(ToBt(tq));
        }
        for (size_t k = 0; k < joints_.size(); ++k)
            if (!split || inPass(jointMover_[k])) joints_[k]->BeforeSubstep(h);
        world_->stepSimulation(h, 0, h);
        GatherStaticContacts(n);
    }
    if (split) {
        dispatcher_->setNearCallback(btCollisionDispatcher::defaultNearCallback);
        world_->EndPass();
    }
    for (const Held& held : held_) {
        held.body->setCollisionFlags(held.flags);
        held.body->forceActivationState(held.state);
        held.body->setDeactivationTime(held.deactivationTime);
    }
}

btTransform WorldCore::KinematicPose(const BodyCore& core, int i, int n) {
    if (i == 0) return core.kinematicFrom;
    if (i == n) return core.kinematicTo;
    const btScalar t = static_cast<btScalar>(i) / static_cast<btScalar>(n);
    const btTransform& a = core.kinematicFrom;
    const btTransform& b = core.kinematicTo;
    return btTransform(slerp(a.getRotation(), b.getRotation(), t),
                       lerp(a.getOrigin(), b.getOrigin(), t));
}

void WorldCore::UpdateAabbsIfStale() {
    if (!aabbsStale_) return;
    world_->updateAabbs();
    aabbsStale_ = false;
}

void WorldCore::ReportTriggers() {
    if (triggers_.empty()) {
        // Without triggers the remembered pairs are dropped, so a trigger that comes back reports
        // what it overlaps as new.
        tracker_.Clear();
        return;
    }
    UpdateAabbsIfStale();
    // Trigger objects follow their nodes, which may have moved during the step, and the contact
    // test uses the object's pose.
    for (Collider* c : triggers_)
        if (c->core().object) c->core().object->setWorldTransform(ColliderCore::WorldTransform(*c));
    TriggerTracker::Dispatch(tracker_.Update(*world_, triggers_, masks_));
}

}  // namespace aloft
