#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Handle.h"

namespace aloft {

class AudioClip;
class AudioSource;
class SceneNode;

// What the propeller engine and the booster share: the throttle command, the sound bank's
// sources, their cross-fade by throttle, and the banks synthesised when a scene names no clips.
namespace EngineSound {

constexpr int kBankClips = 4;  // clips in a synthesised bank, low to high throttle

// Channel -1..1 as a throttle 0..1.
float ThrottleFromChannel(int channel);

// One source per clip on `node`, in order: looping, playing, silent, fully positional, heard
// in full within 60 m and fading no further beyond 5 km.
std::vector<Handle<AudioSource>> MakeSources(SceneNode& node,
                                             const std::vector<std::shared_ptr<AudioClip>>& clips);

// c = throttle x (n - 1); source i within one step of c gets loudness x (1 - |c - i|) and pitch
// 0.6 + 0.8 x loudness; the others keep what they had.
void CrossFade(const std::vector<Handle<AudioSource>>& sources, float throttle, float loudness);

// A propeller's buzz: the blade-pass note rises from about 90 Hz at idle to 330 Hz at full
// throttle (with the cross-fade's pitch), and its upper harmonics grow with throttle. Made once
// and shared.
const std::vector<std::shared_ptr<AudioClip>>& PropellerBank();
// A thruster's roar: noise over a low rumble, brighter and higher with throttle.
const std::vector<std::shared_ptr<AudioClip>>& BoosterBank();

// The throttle at the middle of clip i of a bank of n, and the pitch the cross-fade plays it at
// there; a bank's note at that throttle is its clip's frequency times that pitch.
float ClipThrottle(int i, int n);
float CrossFadePitch(float loudness);

}  // namespace EngineSound

}  // namespace aloft
