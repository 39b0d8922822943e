#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.h"
#include "platform/scene/Reflection.h"

namespace aloft {

namespace {
constexpr float kMinExtent = 1e-4f;  // metres
}  // namespace

Collider::ShapeKey BoxCollider::Key(Vec3 scale) const {
    return {{size.x, size.y, size.z, scale.x, scale.y, scale.z}, nullptr};
}

Collider::ShapeBuild BoxCollider::MakeShape(Vec3 scale) const {
    if (!size.IsFinite()) return {};
    // Flat boxes keep a sliver of thickness: Bullet needs every half extent above its margin.
    Vec3 half = Vec3::Max(
        Vec3::Scale(Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, scale) * 0.5f,
        Vec3{kMinExtent, kMinExtent, kMinExtent});
    auto* box = new btBoxShape(ToBt(half));
    // Bullet rounds a box's edges by its margin, which must stay inside the thinnest half
    // extent: a tenth of it, so that thin plates (a wing 2 cm thick) keep their shape.
    float smallest = std::min({half.x, half.y, half.z});
    box->setMargin(std::clamp(smallest * 0.1f, kMinExtent, 0.04f));
    return {box, Vec3{}, 8.0f * half.x * half.y * half.z};
}

void BoxCollider::Reflect(Reflection<BoxCollider>& r) {
    r.Inherit<Collider>();
    ALOFT_FIELD(r, size);
}

ALOFT_COMPONENT(BoxCollider)

}  // namespace aloft
