/*
 * Each frame fits the map camera's viewport to a HUD rectangle, then reads the shared target to
 * turn the arrow and move the camera. The viewport comes before the target check, so the map keeps
 * to its frame even while nothing is watched.
 */
#include "views/MiniMap.h"

#include <algorithm>

#include "platform/core/Quat.h"
#include "platform/render/Camera.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

Handle<SceneNode> MiniMap::target;
ALOFT_SHARED_STATIC(MiniMapTarget, MiniMap::target, "CamControl::onLoad", Scene)

void MiniMap::onStart() {
    if (Camera* c = mapCam.get()) c->orthographicSize = camZoom;
}

void MiniMap::onFrame() {
    Camera* c = mapCam.get();
    if (RectTransform* r = frame.get(); r && c) {
        const auto corners = r->worldCorners();
        const Vec2 screen = Canvas::screenSize();
        // Opposite corners give origin and size, which become fractions of the screen: 200 wide on
        // a screen of 1000 gives 0.2.
        const Vec2 lo = corners[0], hi = corners[2];
        c->rect = {std::clamp(lo.x / screen.x, 0.0f, 1.0f), std::clamp(lo.y / screen.y, 0.0f, 1.0f),
                   std::clamp((hi.x - lo.x) / screen.x, 0.0f, 1.0f),
                   std::clamp((hi.y - lo.y) / screen.y, 0.0f, 1.0f)};
    }
    const SceneNode* t = target.get();
    if (!t) return;
    const float heading = t->eulerAngles().y;
    // Positive z rotation runs counter-clockwise, so heading 90 needs -90 to point right.
    if (SceneNode* a = arrow.get()) a->SetRotation(Quat::Euler(0.0f, 0.0f, -heading));
    if (c) {
        const Vec3 p = t->position();
        c->node().SetPosition({p.x, camAlt, p.z});
    }
}

void MiniMap::Reflect(Reflection<MiniMap>& r) {
    ALOFT_FIELD(r, camAlt);
    ALOFT_FIELD(r, camZoom);
    ALOFT_FIELD(r, mapCam);
    ALOFT_FIELD(r, arrow);
    ALOFT_FIELD(r, frame);
}

ALOFT_COMPONENT(MiniMap)

}  // namespace aloft
