#pragma once

#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// The ears of the scene, on the main camera's node: 3D sources are heard from its position,
// panned along its right axis. The first active listener in scene order counts; with none,
// the listener sits at the world origin facing +z.
class AudioListener : public Component {
public:
    // Master volume of all sound, 0..1 (a NaN is ignored and values outside are clamped where
    // it is used). Global like the platform's listener volume; its single writer is the
    // scene-control component (0 while paused, 1 otherwise).
    static float volume;

    static void Reflect(Reflection<AudioListener>& r);
};

}  // namespace aloft
