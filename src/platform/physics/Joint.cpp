/*
 * Keeps one Bullet constraint in step with a joint's fields and bodies. Loading registers the
 * joint with the scene's world; from then on Sync does the work: it asks Ready for the two bodies,
 * then drops, keeps, reseats or remakes the constraint held in made_. A kind's Make fills in that
 * constraint, and the base adds it to the dynamics world and takes it out again.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/BodyCore.h"
#include "platform/physics/JointFrames.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WorldCore.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

Joint::Joint() : made_(std::make_unique<JointCore>()) {}

Joint::~Joint() {
    if (world_) world_->Unregister(*this);
}

bool Joint::Uses(const RigidBody& body) const {
    return made_->constraint && JointFrames::Ties(made_->a, made_->b, body);
}

void Joint::Detach(WorldCore& world) {
    // The dynamics world holds a bare pointer, so the constraint must leave it before reset()
    // frees it.
    if (made_->constraint) world.dynamics().removeConstraint(made_->constraint.get());
    made_->constraint.reset();
    made_->a = made_->b = nullptr;
}

void Joint::Sync(WorldCore& world) {
    BodyCore* b = nullptr;
    BodyCore* a = Ready(world, b);
    JointCore& m = *made_;
    if (!a) {
        Detach(world);
        // Welded into one body: the joint holds by construction, and lets go as any would.
        RigidBody* own = body();
        RigidBody* other = connectedBody.get();
        // No constraint is made on this path, so the connection is recorded here; otherwise
        // ConnectionLost could not tell when the welded partner is destroyed.
        if (own && other && own->core() && other->core() && own->core()->built() &&
            other->core()->built() && &own->core()->body() == &other->core()->body())
            RememberConnection();
        return;
    }
    if (m.constraint && m.a == a && m.b == b && !Changed()) {
        // A changed frame version means the seated frames are out of date, though the bodies are
        // the same; the constraint stays in the world and only its frames are set again.
        if (m.frameA != a->frameVersion() || (b && m.frameB != b->frameVersion())) {
            Reseat();
            m.frameA = a->frameVersion();
            m.frameB = b ? b->frameVersion() : 0;
        }
        return;
    }
    Detach(world);
    m.a = a;
    m.b = b;
    Make(world);
    if (!m.constraint) {
        m.a = m.b = nullptr;
        return;
    }
    m.frameA = a->frameVersion();
    m.frameB = b ? b->frameVersion() : 0;
    // True turns off collisions between the two tied bodies; a joint to the world leaves them on.
    world.dynamics().addConstraint(m.constraint.get(), b != nullptr);
    RememberConnection();
    OnMade();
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
    // Clearing connectedBody while the old body lives is not a loss: madeWith_ still resolves, and
    // the next Sync ties the joint to the world.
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
