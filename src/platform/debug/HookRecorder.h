#pragma once

#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Counts the hooks it receives and the order of its first onLoad and onStart among all
// recorders: a probe for scene authors (see it in --dump) and the loop tests' fixture.
class HookRecorder : public Component {
public:
    bool logHooks = false;  // one debug log line per onLoad, onStart and onZoneEntered

    int loadCount = 0;
    int startCount = 0;
    int physicsStepCount = 0;
    int frameCount = 0;
    int lateFrameCount = 0;
    int pressCount = 0;
    int releaseCount = 0;
    int zoneEnteredCount = 0;
    int loadOrder = -1;  // position among every recorder's onLoad since the counter was reset
    int startOrder = -1;
    long long firstFrame = -1;  // engine frame of the first onFrame
    int stepsBeforeFirstFrame = 0;

    // Restarts the process-wide order counter (tests).
    static void ResetOrder();

    void onLoad() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void onLateFrame() override;
    void onPress() override { ++pressCount; }
    void onRelease() override { ++releaseCount; }
    void onZoneEntered(SceneNode& other) override;

    static void Reflect(Reflection<HookRecorder>& r);
};

}  // namespace aloft
