/*
 * Looks the body up once at start, then redraws the markers every frame from its current world
 * centre of mass, because each line lasts one frame.
 */
#include "flight/ShowCom.h"

#include "platform/core/Color.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

void ShowCom::onStart() {
    rb = node().GetComponent<RigidBody>();
    DrawMarkers();
}

void ShowCom::onFrame() {
    DrawMarkers();
}

void ShowCom::DrawMarkers() {
    // A development aid: no body, nothing to show.
    if (!rb) return;
    const Vec3 com = rb->worldCenterOfMass();
    // The end points are world offsets, so a body at (2, 5, 0) gets its green line to (2, 4, 0)
    // however it is turned.
    DebugDraw::Line(scene(), com, com + Vec3{0, -1, 0}, Color{0, 1, 0});
    DebugDraw::Line(scene(), com, com + Vec3::Right(), Color{1, 0, 0});
    DebugDraw::Line(scene(), com, com + Vec3::Forward(), Color{0, 0, 1});
}

void ShowCom::Reflect(Reflection<ShowCom>& r) {
    ALOFT_FIELD(r, rb);
    ALOFT_OPERATION(r, DrawMarkers);
}

ALOFT_COMPONENT(ShowCom)

}  // namespace aloft
