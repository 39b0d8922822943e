#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class BodyCore;
class RigidBody;
class WorldCore;

// Base of the joints. A joint sits on a body's node and ties that body to `connectedBody`,
// or to the world when none is set. The Bullet side is made at the next physics step after
// the joint is loaded (or its bodies, anchors or axes change), so fields set right after
// AddComponent count. A joint whose connected body is destroyed lets go.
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
    virtual void Sync(WorldCore& world) = 0;
    // Drops the Bullet side now (a body is going away).
    virtual void Detach(WorldCore& world) = 0;
    virtual bool Uses(const RigidBody& b) const = 0;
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
    void RememberConnection();
    // This body's Bullet side when the joint can be made now (both bodies live and in the
    // world); `connected` is the connected body's, or null for the world.
    BodyCore* Ready(WorldCore& world, BodyCore*& connected);

private:
    friend class WorldCore;
    WorldCore* world_ = nullptr;
    Handle<RigidBody> madeWith_;
    bool madeWithBody_ = false;
};

}  // namespace aloft
