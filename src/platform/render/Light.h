#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// The sun: a directional light shining along its node's forward axis, with the sky and the
// haze that go with it. The first active one in the scene lights everything; a scene without
// one gets a default sun high in the south-south-west and these default colours.
class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;                        // multiplies color
    Color ambientColor{0.45f, 0.5f, 0.58f, 1.0f};  // light from the sky on surfaces facing up
    bool shadows = true;                           // the sun casts shadows (where the renderer can)
    Color skyZenithColor{0.2f, 0.42f, 0.8f, 1.0f};
    Color skyHorizonColor{0.72f, 0.82f, 0.93f, 1.0f};  // also the colour of the haze
    // Metres at which the haze hides 95% of a thing's own colour; 0: no haze.
    float fogVisibility = 6000.0f;

    // Unit vector along which the light travels (from the sun towards the ground).
    Vec3 direction() const;

    // The first active, enabled light in scene order, or null.
    static Light* Sun(const Scene& scene);
    // The light's direction when the scene has none.
    static Vec3 DefaultDirection();

    static void Reflect(Reflection<Light>& r);
};

}  // namespace aloft
