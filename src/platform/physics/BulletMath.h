#pragma once

// Conversions between our maths types and Bullet's. Bullet's quaternions and cross products
// use the same formulas as Quat and Vec3, so values carry over unchanged: the left-handed
// reading of the axes is ours alone.

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

namespace aloft {

inline btVector3 ToBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec3(const btVector3& v) {
    return Vec3{v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat{q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(Vec3 position, Quat rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

inline bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
inline bool IsFinite(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    return IsFinite(t.getOrigin()) && IsFinite(b[0]) && IsFinite(b[1]) && IsFinite(b[2]);
}

}  // namespace aloft
