#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Camera;
class Image;
class RectTransform;
class SceneNode;
class TaskManager;
class TerrainTile;

// A north-up map: a second, top-down orthographic camera kept over the watched aircraft at a
// fixed height and zoom, and a heading arrow over it that turns clockwise as the aircraft turns
// right (its rest orientation, at heading 0, points up the screen). With no target the map and
// the arrow keep still.
//
// With a `relief` rectangle the map is drawn in the HUD instead of by the camera (which is
// switched off): a grid of `reliefCells` squares a side over the same ground, each tinted by its
// height (green low, tan high) and shaded from the terrain's slope as if lit from the north-west,
// with marks on it: the launch point (where the aircraft was first seen) as a white cross, the
// next goal of the scene's TaskManager as an orange cross, held to the map's edge when it lies
// beyond, and the other goals as pale orange squares. The grid steps a cell at a time under the
// fixed arrow, so only the squares' colours change in flight, never the layout.
class MiniMap : public Component {
public:
    // The watched aircraft's node; the camera rig writes it in its onLoad.
    static Handle<SceneNode> target;

    float camAlt = 3000.0f;   // world height of the map camera, metres
    float camZoom = 100.0f;   // orthographic size: half the mapped height, metres; read at start
    Handle<Camera> mapCam;    // orthographic, turned in the scene to look straight down
    Handle<SceneNode> arrow;  // the heading arrow over the map
    // The HUD rectangle the map shows in: each frame the map camera's screen rectangle is set to
    // it, so the map stays under its frame and square at any screen size. None: the camera's
    // own rect is kept.
    Handle<RectTransform> frame;
    Handle<RectTransform> relief;  // none: the camera's picture
    int reliefCells = 24;          // squares a side, 2 to 64

    // The relief's colour for ground at world height `height` whose slope rises by `slopeX`
    // metres a metre towards +x and `slopeZ` towards +z; `top` is the highest ground's height.
    static Color ReliefColor(float height, float top, float slopeX, float slopeZ);
    // The square's colour, row `row` from the bottom, column `column` from the left; for tests.
    Color CellColor(int column, int row) const;

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<MiniMap>& r);

private:
    void BuildRelief();
    void PaintRelief(Vec3 centre, float halfWidth, float halfHeight);
    float GroundHeight(float x, float z) const;

    std::vector<Handle<Image>> cells_;
    std::vector<Handle<TerrainTile>> tiles_;
    Handle<TaskManager> task_;  // the scene's goals, found at start
    float top_ = 0.0f;          // the highest ground, metres
    bool launchSeen_ = false;
    Vec3 launch_;
    // What the squares show now: the snapped centre, the next goal, the map's size.
    Vec3 paintedCentre_;
    Vec3 paintedGoal_;
    float paintedHalf_ = -1.0f;
};

}  // namespace aloft
