#pragma once

#include <memory>
#include <vector>

#include "platform/core/ColorRamp.h"
#include "platform/core/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// A fading ribbon behind a moving node (smoke, wind streams). After every frame's motion it
// records the node's world position once it has moved `minVertexDistance` from the last
// point, and drops points older than `time` seconds of game time. Drawn facing the camera,
// from the node (share 0: startWidth, colorRamp at 0) to the oldest point (share 1); a
// point's share is its age over `time`. The colour is the material's times the ramp's.
class TrailRenderer : public Component {
public:
    struct Point {
        Vec3 position;      // world
        double time = 0.0;  // game time when recorded, seconds
        static void Reflect(Reflection<Point>& r);
    };

    float time = 5.0f;                   // seconds a point lives
    float startWidth = 1.0f;             // metres, at the node
    float endWidth = 0.0f;               // metres, at the oldest point
    ColorRamp colorRamp;                 // none: white
    float minVertexDistance = 0.1f;      // metres between recorded points
    bool emitting = true;                // false: records nothing, the rest fades
    std::shared_ptr<Material> material;  // none: unlit white
    bool castShadows = true;
    bool receiveShadows = true;

    void onStart() override;
    void onLateFrame() override;

    // Forgets every point, so that a jump of the node draws no streak.
    void Clear();
    // Moves every recorded point by `offset` (the world moved under a floating origin).
    void ShiftPositions(Vec3 offset);
    // Oldest first.
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    float WidthAt(float share) const { return startWidth + (endWidth - startWidth) * share; }
    // Age over `time` of a point recorded at `recordedAt`, 0..1.
    float ShareAt(double recordedAt) const;

    static void Reflect(Reflection<TrailRenderer>& r);

private:
    void DropOld();
    void Record();

    std::vector<Point> points_;
    Vec3 lastRecorded_;  // where the latest point was taken, even once it has aged out
    bool hasRecorded_ = false;
};

}  // namespace aloft
