#include "platform/physics/Joint.h"

#include "platform/physics/BodyCore.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->Unregister(*this);
}

void Joint::onLoad() {
    PhysicsWorld::Of(scene()).core().Register(*this);
}

void Joint::onDestroy() {
    if (world_) world_->Unregister(*this);
}

RigidBody* Joint::body() const {
    return node().GetComponent<RigidBody>();
}

bool Joint::ConnectionLost() const {
    return madeWithBody_ && !madeWith_ && !connectedBody;
}

void Joint::RememberConnection() {
    madeWith_ = connectedBody;
    madeWithBody_ = connectedBody.get() != nullptr;
}

BodyCore* Joint::Ready(WorldCore& world, BodyCore*& connected) {
    connected = nullptr;
    RigidBody* own = body();
    if (!own || !isActiveAndEnabled() || ConnectionLost()) return nullptr;
    BodyCore* a = world.EnsureBuilt(*own);
    if (!a || !a->simulated()) return nullptr;
    if (RigidBody* other = connectedBody.get()) {
        if (other == own) return nullptr;
        connected = world.EnsureBuilt(*other);
        if (!connected || !connected->simulated()) return nullptr;
        // Welded into one body: nothing is left to join.
        if (&connected->body() == &a->body()) return nullptr;
    }
    return a;
}

void Joint::Reflect(Reflection<Joint>& r) {
    ALOFT_FIELD(r, connectedBody);
}

}  // namespace aloft
