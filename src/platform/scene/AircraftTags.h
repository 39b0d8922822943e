#pragma once

namespace aloft {

class Scene;
class SceneNode;

// The tags that mark a scene's aircraft, and the one way to find them: the first active object
// with the tag, in scene order; null when there is none.
struct AircraftTags {
    static constexpr const char* player = "Aircraft_Player";
    static constexpr const char* ai = "Aircraft_AI";
};

SceneNode* FindPlayerAircraft(const Scene& scene);
SceneNode* FindAIAircraft(const Scene& scene);

}  // namespace aloft
