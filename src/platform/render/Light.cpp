/*
 * Picks the scene's sun and gives light directions, the set one from the node's pose and the
 * default from a fixed rotation.
 */
#include "platform/render/Light.h"

#include "platform/core/Quat.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

Light* Light::Sun(const Scene& scene) {
    auto lights = scene.FindComponents<Light>();
    return lights.empty() ? nullptr : lights.front();
}

Vec3 Light::direction() const {
    return node().forward();
}

Vec3 Light::DefaultDirection() {
    // Rotating the unit forward axis leaves its length at 1, as direction() promises.
    return Quat::Euler(50.0f, 30.0f, 0.0f) * Vec3::Forward();
}

void Light::Reflect(Reflection<Light>& r) {
    ALOFT_FIELD(r, color);
    ALOFT_FIELD(r, intensity);
    ALOFT_FIELD(r, ambientColor);
    ALOFT_FIELD(r, shadows);
    ALOFT_FIELD(r, skyZenithColor);
    ALOFT_FIELD(r, skyHorizonColor);
    ALOFT_FIELD(r, fogVisibility);
}

ALOFT_COMPONENT(Light)

}  // namespace aloft
