/*
 * The scene's entry point to physics: it forwards steps, layer rules and queries to a WorldCore,
 * and turns Bullet's ray results into nodes and bodies. Pending changes are flushed on UI events
 * and before each raycast, so a query sees edits made since the last step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/BodyCore.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CollisionTag.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// The closest hit, with the index of the compound child it struck (-1: not a compound).
struct ClosestPart : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    // Bullet reports a hit only when it is nearer than the last, so the value left at the end
    // belongs to the closest one.
    int child = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : core_(std::make_unique<WorldCore>(scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (auto* world = scene.GetService<PhysicsWorld>()) return *world;
    return scene.AddService<PhysicsWorld>(scene);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    core_->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return core_->GetIgnoreLayerCollision(layerA, layerB);
}

uint32_t PhysicsWorld::CollisionMask(int layer) const {
    // The mask has 32 bits, one for each layer 0..31; a layer outside that range collides with
    // nothing.
    if (layer < 0 || layer > 31) return 0;
    return core_->CollisionMask(layer);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) {
    Vec3 dir = direction.Normalized();
    // Written as !(x > 0) so that a NaN distance is refused too. On every false return `hit` is
    // left as it was.
    if (!origin.IsFinite() || !dir.IsFinite() || dir == Vec3{} || !(maxDistance > 0.0f))
        return false;
    // An infinite distance is let through above and becomes 1e6 here, which keeps the end point
    // finite.
    maxDistance = std::min(maxDistance, 1e6f);  // Bullet needs an end point
    core_->Flush();
    core_->UpdateAabbsIfStale();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    ClosestPart cb(from, to);
    // Bullet tests group against mask both ways. With all group bits set, an object's own mask
    // passes unless it is zero, so layerMask alone picks the layers.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = static_cast<int>(layerMask);
    core_->dynamics().rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    auto* tag = static_cast<const CollisionTag*>(cb.m_collisionObject->getUserPointer());
    hit.point = ToVec3(cb.m_hitPointWorld);
    hit.normal = ToVec3(cb.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along the clamped ray: 0.25 of a 40 m ray is 10 m.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.node = tag ? tag->node : nullptr;
    hit.body = tag && tag->kind == CollisionTag::Kind::Body ? tag->body : nullptr;
    // A welded assembly is one Bullet body: name the part whose collider was hit.
    if (hit.body && hit.body->core())
        if (RigidBody* part = hit.body->core()->ChildOwner(cb.child))
            hit.body = part, hit.node = &part->node();
    return true;
}

float PhysicsWorld::StaticContactImpulse(const RigidBody& body) {
    const BodyCore* built = body.core();
    // A body that is not built or not in the world has no contacts to sum, so it reads 0.
    if (!built || !built->inWorld) return 0.0f;
    return core_->StaticContactImpulse(built->body());
}

int PhysicsWorld::lastSubsteps() const {
    return core_->lastSubsteps();
}

void PhysicsWorld::OnUiEvents(Scene&) {
    core_->Flush();
}

void PhysicsWorld::OnFixedStep(Scene&, float fixedDeltaTime) {
    // A zero, negative or NaN step is skipped, so the core only sees positive times.
    if (fixedDeltaTime > 0.0f) core_->Step(fixedDeltaTime);
}

}  // namespace aloft
