#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Camera;
class RectTransform;
class SceneNode;

// A north-up map: a second, top-down orthographic camera kept over the watched aircraft at a
// fixed height and zoom, and a heading arrow over it that turns clockwise as the aircraft turns
// right (its rest orientation, at heading 0, points up the screen). With no target the map and
// the arrow keep still.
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

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<MiniMap>& r);
};

}  // namespace aloft
