#pragma once

#include <vector>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;

// The scene's runways for AI aircraft, published at load. Authored for scenes to come: no
// autopilot reads them yet.
class AITerrainManager : public Component {
public:
    struct Runway {
        int id = 0;
        Vec3 point_A;  // one end
        Vec3 point_B;  // the other

        static void Reflect(Reflection<Runway>& r);
    };

    static Handle<AITerrainManager> instance;
    std::vector<Runway> runways;

    void onLoad() override;

    static void Reflect(Reflection<AITerrainManager>& r);
};

}  // namespace aloft
