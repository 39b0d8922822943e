/*
 * Publishes the scene's runway list through a static handle and describes the list and its entries
 * for reflection.
 */
#include "ai/AITerrainManager.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/SharedStatics.h"

namespace aloft {

Handle<AITerrainManager> AITerrainManager::instance;
ALOFT_SHARED_STATIC(AITerrainManagerInstance, AITerrainManager::instance,
                    "AITerrainManager::onLoad", Scene)

void AITerrainManager::onLoad() {
    // With several managers in a scene, the one loaded last is the one published.
    instance = this;
}

void AITerrainManager::Runway::Reflect(Reflection<Runway>& r) {
    ALOFT_FIELD(r, id);
    ALOFT_FIELD(r, point_A);
    ALOFT_FIELD(r, point_B);
}

void AITerrainManager::Reflect(Reflection<AITerrainManager>& r) {
    ALOFT_FIELD(r, runways);
}

ALOFT_COMPONENT(AITerrainManager)

}  // namespace aloft
