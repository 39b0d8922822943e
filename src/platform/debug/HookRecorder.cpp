/*
 * Counts the hooks a recorder receives and gives its onLoad and onStart a position from one
 * counter shared by the whole process. Loads and starts draw from the same sequence, so they can
 * be compared with each other and across recorders: a lone recorder that loads and then starts
 * gets 0 and 1.
 */
#include "platform/debug/HookRecorder.h"

#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {
int& OrderCounter() {
    static int counter = 0;
    return counter;
}
}  // namespace

void HookRecorder::ResetOrder() {
    OrderCounter() = 0;
}

void HookRecorder::onLoad() {
    ++loadCount;
    loadOrder = OrderCounter()++;
    if (logHooks) Log::Debug(Str() << node().Path() << ": onLoad");
}

void HookRecorder::onStart() {
    ++startCount;
    startOrder = OrderCounter()++;
    if (logHooks) Log::Debug(Str() << node().Path() << ": onStart");
}

void HookRecorder::onPhysicsStep() {
    ++physicsStepCount;
    // Relies on onFrame raising frameCount: from the first onFrame on, this count stays put.
    if (frameCount == 0) ++stepsBeforeFirstFrame;
}

void HookRecorder::onFrame() {
    // Must run before the increment, since frameCount == 0 is what marks the first call.
    if (frameCount == 0) firstFrame = scene().time().frameCount;
    ++frameCount;
}

void HookRecorder::onLateFrame() {
    ++lateFrameCount;
}

void HookRecorder::onZoneEntered(SceneNode& other) {
    ++zoneEnteredCount;
    if (logHooks) Log::Debug(Str() << node().Path() << ": " << other.Path() << " entered");
}

void HookRecorder::Reflect(Reflection<HookRecorder>& r) {
    ALOFT_FIELD(r, logHooks);
    ALOFT_COMPUTED(r, loadCount);
    ALOFT_COMPUTED(r, startCount);
    ALOFT_COMPUTED(r, physicsStepCount);
    ALOFT_COMPUTED(r, frameCount);
    ALOFT_COMPUTED(r, lateFrameCount);
    ALOFT_COMPUTED(r, pressCount);
    ALOFT_COMPUTED(r, releaseCount);
    ALOFT_COMPUTED(r, zoneEnteredCount);
    ALOFT_COMPUTED(r, loadOrder);
    ALOFT_COMPUTED(r, startOrder);
    ALOFT_COMPUTED(r, firstFrame);
    ALOFT_COMPUTED(r, stepsBeforeFirstFrame);
}

ALOFT_COMPONENT(HookRecorder)

}  // namespace aloft
