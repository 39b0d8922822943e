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
    if (frameCount == 0) ++stepsBeforeFirstFrame;
}

void HookRecorder::onFrame() {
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
    r.Field("logHooks", &HookRecorder::logHooks)
        .State("loadCount", &HookRecorder::loadCount)
        .State("startCount", &HookRecorder::startCount)
        .State("physicsStepCount", &HookRecorder::physicsStepCount)
        .State("frameCount", &HookRecorder::frameCount)
        .State("lateFrameCount", &HookRecorder::lateFrameCount)
        .State("pressCount", &HookRecorder::pressCount)
        .State("releaseCount", &HookRecorder::releaseCount)
        .State("zoneEnteredCount", &HookRecorder::zoneEnteredCount)
        .State("loadOrder", &HookRecorder::loadOrder)
        .State("startOrder", &HookRecorder::startOrder)
        .State("firstFrame", &HookRecorder::firstFrame)
        .State("stepsBeforeFirstFrame", &HookRecorder::stepsBeforeFirstFrame);
}

ALOFT_COMPONENT(HookRecorder)

}  // namespace aloft
