#include "systems/HangglideControl.h"

#include <charconv>

#include "input/InputManager.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

constexpr float kFilterHold = 0.9f;  // a shift eases in over about ten frames

// 1..6, or 0 (with a warning) for any other text.
int ParseChannel(const std::string& text, const char* field, const SceneNode& node) {
    int channel = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, channel);
    if (ec == std::errc() && ptr == end && channel >= 1 && channel <= InputManager::numOfChannels)
        return channel;
    Log::Warning(Str() << "HangglideControl on '" << node.Path() << "': " << field << " \"" << text
                       << "\" is not a channel 1..6; it reads 0");
    return 0;
}

}  // namespace

void HangglideControl::onStart() {
    lpRoll.Initialize(kFilterHold, 0.0f);
    lpPitch.Initialize(kFilterHold, 0.0f);
    if (reverse_Pitch) gain_Pitch = -gain_Pitch;
    if (reverse_Roll) gain_Roll = -gain_Roll;
    pitchChannel_ = ParseChannel(channel_Pitch, "channel_Pitch", node());
    rollChannel_ = ParseChannel(channel_Roll, "channel_Roll", node());
}

float HangglideControl::ReadInput(const std::string& axis, int channel, float joystickSign) const {
    if (!axis.empty() && !scene().input().joysticks().chosen())
        return scene().input().GetAxis(axis);
    const float v = channel > 0 ? InputManager::ReadChannel(channel) : 0.0f;
    return axis.empty() ? v : joystickSign * v;
}

void HangglideControl::onFrame() {
    // A pitch axis reads + for a stick pushed away (the bar pushed out), an elevator channel +
    // for one pulled back.
    const float p = ReadInput(inputKey_Pitch, pitchChannel_, -1.0f);
    const float r = ReadInput(inputKey_Roll, rollChannel_, 1.0f);
    push_ = Vec3(lpRoll.Filter(r * gain_Roll), 0.0f, lpPitch.Filter(p * gain_Pitch));
    if (logPush) Log::Info(Str() << "(" << push_.x << ", " << push_.y << ", " << push_.z << ")");
}

// The push is a force in newtons, so it goes on in every physics step: added once a frame it
// would pile up over the frames between two steps, or miss a step, and a 144 Hz display would
// shift the pilot almost three times as hard as a 50 Hz one.
void HangglideControl::onPhysicsStep() {
    RigidBody* body = pilot.get();
    RigidBody* frame = aFrame.get();
    if (!body || !frame) return;
    const Vec3 world = body->node().rotation() * push_;
    body->AddForce(world);
    frame->AddForceAtPosition(-world, body->node().position());
}

void HangglideControl::Reflect(Reflection<HangglideControl>& r) {
    // Set up at start, so dumped but never loaded.
    r.State("lpPitch", &HangglideControl::lpPitch);
    r.State("lpRoll", &HangglideControl::lpRoll);
    ALOFT_FIELD(r, sj1);
    ALOFT_FIELD(r, pilot);
    ALOFT_FIELD(r, aFrame);
    ALOFT_FIELD(r, gain_Pitch);
    ALOFT_FIELD(r, gain_Roll);
    ALOFT_FIELD(r, reverse_Pitch);
    ALOFT_FIELD(r, reverse_Roll);
    ALOFT_FIELD(r, channel_Pitch);
    ALOFT_FIELD(r, channel_Roll);
    ALOFT_FIELD(r, inputKey_Pitch);
    ALOFT_FIELD(r, inputKey_Roll);
    ALOFT_FIELD(r, ancOffset);
    ALOFT_FIELD(r, logPush);
    ALOFT_STATE(r, pitchChannel);
    ALOFT_STATE(r, rollChannel);
    ALOFT_STATE(r, push);
}

ALOFT_COMPONENT(HangglideControl)

}  // namespace aloft
