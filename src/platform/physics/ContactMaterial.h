#pragma once

class btCollisionObject;
class btCollisionShape;

namespace aloft {

class Collider;

// Per-collider surfaces on Bullet's contacts. Bullet keeps one friction per collision object,
// but our bodies are compounds of many colliders (an airframe's skid, fuselage and wheels), so
// each contact point takes its surfaces from the two colliders that touch, found through the
// shapes' user pointers.
namespace contact_material {

// Sets the collider's surface fields from its named `surface`; false when no surface has
// that name (the fields are left as they are).
bool ApplyNamed(Collider& collider);
// Installs the contact callback (once per process; idempotent).
void Install();
// Marks a shape as `collider`'s, so its contacts read that collider's surface.
void Tag(btCollisionShape& shape, const Collider& collider);
// Makes Bullet ask the callback for the object's new contact points.
void Enable(btCollisionObject& object);

}  // namespace contact_material
}  // namespace aloft
