#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vec3.h"
#include "platform/scene/SceneService.h"

namespace aloft {

class Scene;

// Debug lines of one scene, a development aid: any component may add lines, the renderer
// draws them over the scene as thin unlit lines. A line lasts `durationSeconds` of game time;
// 0 means this frame only (gone after the frame is drawn). Headless runs keep and drop them
// the same way but show nothing.
class DebugDraw : public SceneService {
public:
    struct Segment {
        Vec3 from;
        Vec3 to;
        Color color;
        double expiresAt = 0.0;  // game time; dropped at the end of the first frame at or after it
    };

    static void Line(Scene& scene, Vec3 from, Vec3 to, Color color = Color::White(),
                     float durationSeconds = 0.0f);
    // From `origin` to origin + direction (the direction's length is the line's).
    static void Ray(Scene& scene, Vec3 origin, Vec3 direction, Color color = Color::White(),
                    float durationSeconds = 0.0f);
    // The scene's debug lines, added to the scene when it has none yet.
    static DebugDraw& Of(Scene& scene);

    const std::vector<Segment>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

    void OnFrameEnd(Scene& scene) override;

private:
    std::vector<Segment> lines_;
};

}  // namespace aloft
