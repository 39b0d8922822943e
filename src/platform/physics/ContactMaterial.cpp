#include "platform/physics/ContactMaterial.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/Collider.h"

namespace aloft::contact_material {

namespace {

// A compound's child arrives as its own shape; a triangle of a height field or mesh as a
// temporary triangle whose parent wrapper holds the tagged shape.
const Collider* SurfaceOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent)
        if (const void* p = w->getCollisionShape()->getUserPointer())
            return static_cast<const Collider*>(p);
    return nullptr;
}

struct Surface {
    float friction = 0.5f, rolling = 0.0f, spinning = 0.0f, restitution = 0.0f;
    float stiffness = 0.0f, damping = 0.0f;
};

Surface Read(const Collider* c) {
    if (!c) return {};
    return {c->friction,    c->rollingFriction,  c->spinningFriction,
            c->restitution, c->contactStiffness, c->contactDamping};
}

bool Combine(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
             const btCollisionObjectWrapper* w1, int, int) {
    const Surface a = Read(SurfaceOf(w0)), b = Read(SurfaceOf(w1));
    // Bullet's own rules for friction, rolling and restitution, so two default surfaces give
    // what Bullet gives two default objects.
    cp.m_combinedFriction = std::min(a.friction * b.friction, 10.0f);
    cp.m_combinedRollingFriction = std::min(a.rolling * b.friction + b.rolling * a.friction, 10.0f);
    cp.m_combinedSpinningFriction =
        std::min(a.spinning * b.friction + b.spinning * a.friction, 10.0f);
    cp.m_combinedRestitution = a.restitution * b.restitution;
    if (a.stiffness > 0.0f || b.stiffness > 0.0f) {
        // Springs in series; a rigid side adds nothing.
        const float k = a.stiffness > 0.0f && b.stiffness > 0.0f
                            ? a.stiffness * b.stiffness / (a.stiffness + b.stiffness)
                            : std::max(a.stiffness, b.stiffness);
        const float c = a.damping > 0.0f && b.damping > 0.0f
                            ? a.damping * b.damping / (a.damping + b.damping)
                            : std::max(a.damping, b.damping);
        cp.m_combinedContactStiffness1 = k;
        cp.m_combinedContactDamping1 = c;
        cp.m_contactPointFlags |= BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING;
    }
    return true;
}

struct Named {
    const char* name;
    Surface surface;
};
// Friction is the product of two surfaces' values: an airframe on grass 0.6 x 0.8 = 0.48, a
// tyre on tarmac 1.0 x 0.9. Rolling friction is a lever in metres: a 40 mm tyre on grass
// 0.0005 x 0.8 + 0.004 x 1.0 = 0.0044 m, a tenth of its radius (a tenth of the load resists
// the roll), on tarmac a fortieth. A tyre gives 1500 N/m, a few millimetres under a model's
// weight, damped, so a touchdown is cushioned instead of bounced.
constexpr Named kSurfaces[] = {
    {"grass", {1.0f, 0.004f, 0.004f, 0.0f, 0.0f, 0.0f}},
    {"tarmac", {0.9f, 0.0005f, 0.002f, 0.0f, 0.0f, 0.0f}},
    {"airframe", {0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"tyre", {1.0f, 0.0005f, 0.004f, 0.0f, 1500.0f, 30.0f}},
};

}  // namespace

bool ApplyNamed(Collider& c) {
    for (const Named& n : kSurfaces)
        if (c.surface == n.name) {
            const Surface& s = n.surface;
            c.friction = s.friction;
            c.rollingFriction = s.rolling;
            c.spinningFriction = s.spinning;
            c.restitution = s.restitution;
            c.contactStiffness = s.stiffness;
            c.contactDamping = s.damping;
            return true;
        }
    return false;
}

void Install() {
    gContactAddedCallback = Combine;
}

void Tag(btCollisionShape& shape, const Collider& collider) {
    shape.setUserPointer(const_cast<Collider*>(&collider));
}

void Enable(btCollisionObject& object) {
    object.setCollisionFlags(object.getCollisionFlags() |
                             btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

}  // namespace aloft::contact_material
