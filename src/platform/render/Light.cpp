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
    return Quat::Euler(50.0f, 30.0f, 0.0f) * Vec3::Forward();
}

void Light::Reflect(Reflection<Light>& r) {
    r.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor)
        .Field("shadows", &Light::shadows)
        .Field("skyZenithColor", &Light::skyZenithColor)
        .Field("skyHorizonColor", &Light::skyHorizonColor)
        .Field("fogVisibility", &Light::fogVisibility);
}

ALOFT_COMPONENT(Light)

}  // namespace aloft
