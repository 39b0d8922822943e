#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RigidBody;

// Draws the centre of mass of the body on its node as three one-frame debug lines of 1 m
// along world axes: green down, red +x, blue +z. Visible in the windowed driver only.
class ShowCom : public Component {
public:
    Handle<RigidBody> rb;  // the body on this node, found at start

    void onStart() override;
    void onFrame() override;
    void DrawMarkers();

    static void Reflect(Reflection<ShowCom>& r);
};

}  // namespace aloft
