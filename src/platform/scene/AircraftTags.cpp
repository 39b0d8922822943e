/*
 * Finds the player's or the AI's aircraft by searching the scene for its tag on each call, caching
 * nothing.
 */
#include "platform/scene/AircraftTags.h"

#include "platform/scene/Scene.h"

namespace aloft {

SceneNode* FindPlayerAircraft(const Scene& scene) {
    return scene.FindWithTag(AircraftTags::player);
}

SceneNode* FindAIAircraft(const Scene& scene) {
    return scene.FindWithTag(AircraftTags::ai);
}

}  // namespace aloft
