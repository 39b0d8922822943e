#pragma once

#include <string>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Copies an input axis, a key and the accelerometer into fields every frame, so a dump or a
// telemetry run shows what the input service delivered.
class InputProbe : public Component {
public:
    std::string axisName = "Horizontal";
    std::string keyName = "Space";

    void onFrame() override;
    static void Reflect(Reflection<InputProbe>& r);

private:
    float axisValue_ = 0.0f;
    bool keyHeld_ = false;
    int keyPressCount_ = 0;
    int touchCount_ = 0;
    Vec3 acceleration_;
};

}  // namespace aloft
