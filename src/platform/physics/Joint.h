#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class BodyCore;
struct JointCore;
class RigidBody;
class WorldCore;

// Base of the joints. A joint sits on a body's node and ties that body to `connectedBody`,
// or to the world when none is set. The Bullet side is made at the next physics step after
// the joint is loaded (or its bodies, anchors or axes change), so fields set right after
// AddComponent count. A joint whose connected body is destroyed lets go.
//
// The base owns the lifecycle that every kind shares: registering with the world, making the
// constraint when both bodies are ready, re-seating it when a body's frame moves, remaking it
// when the kind says its shape changed, dropping it when a body goes, and leaving the world.
// A kind supplies only Make, Reseat and Changed (and the per-substep hooks it needs).
class Joint : public Component {
public:
    Handle<RigidBody> connectedBody;  // none: the world

    Joint();
    ~Joint() override;

    void onLoad() override;
    void onDestroy() override;

    // The body on this joint's node, or null.
    RigidBody* body() const;

    static void Reflect(Reflection<Joint>& r);

    // --- for physics/ only, called by the world
    // Makes, remakes or drops the Bullet side to match the fields and bodies.
    void Sync(WorldCore& world);
    // Drops the Bullet side now (a body is going away).
    void Detach(WorldCore& world);
    // The made constraint ties this body.
    bool Uses(const RigidBody& b) const;
    // A weld that may merge its two bodies into one Bullet body: true with both set.
    virtual bool Welds(RigidBody*& a, RigidBody*& b) const {
        (void)a, (void)b;
        return false;
    }
    // How many equal substeps of a fixed step of dt this joint wants (1: no need).
    virtual int SubstepsNeeded(float dt) const {
        (void)dt;
        return 1;
    }
    virtual void BeforeSubstep(float h) { (void)h; }
    virtual void AfterStep() {}

    WorldCore* world() const { return world_; }

protected:
    // The connected body was destroyed after the joint was made: the joint stays let go.
    bool ConnectionLost() const;
    // The Bullet side; `made().constraint` is set while the joint is made.
    JointCore& made() { return *made_; }
    const JointCore& made() const { return *made_; }

    // Sets made().constraint for made().a and made().b (null: the world) in their present
    // poses; the base adds it to the world.
    virtual void Make(WorldCore& world) = 0;
    // A body's frame moved (its centre of mass changed): seat the same constraint again.
    virtual void Reseat() = 0;
    // The fields the constraint was made from changed: make it again.
    virtual bool Changed() const { return false; }
    // Just made: refresh the readouts.
    virtual void OnMade() {}

private:
    friend class WorldCore;
    // This body's Bullet side when the joint can be made now (both bodies live, simulated and
    // apart); `connected` is the connected body's, or null for the world.
    BodyCore* Ready(WorldCore& world, BodyCore*& connected);
    void RememberConnection();

    std::unique_ptr<JointCore> made_;
    WorldCore* world_ = nullptr;
    Handle<RigidBody> madeWith_;
    bool madeWithBody_ = false;
};

}  // namespace aloft
