/*
 * Keeps timed debug lines in a service of the scene, made on first use: adding a line stamps it
 * with its expiry in game time, and the end of each frame drops those that are due.
 */
#include "platform/render/DebugDraw.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace aloft {

void DebugDraw::Line(Scene& scene, Vec3 from, Vec3 to, Color color, float durationSeconds) {
    const double now = scene.time().time;
    // A negative duration counts as 0, which makes the expiry equal to now; the <= in OnFrameEnd
    // then drops the line this frame.
    Of(scene).lines_.push_back({from, to, color, now + std::max(0.0f, durationSeconds)});
}

void DebugDraw::Ray(Scene& scene, Vec3 origin, Vec3 direction, Color color, float durationSeconds) {
    Line(scene, origin, origin + direction, color, durationSeconds);
}

DebugDraw& DebugDraw::Of(Scene& scene) {
    if (auto* existing = scene.GetService<DebugDraw>()) return *existing;
    return scene.AddService<DebugDraw>();
}

void DebugDraw::OnFrameEnd(Scene& scene) {
    const double now = scene.time().time;
    std::erase_if(lines_, [now](const Segment& l) { return l.expiresAt <= now; });
}

}  // namespace aloft
