#pragma once

#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class AudioClip;
class AudioSource;
class RigidBody;

// The rush of air past an aircraft. Plays its clips as looping positional sounds on its node
// and sets their loudness and pitch from the body's speed through the base wind (Wind's
// globalWind: the slope effect and thermals do not change the sound). With several clips, from
// the slowest speed band to the fastest, neighbouring clips cross-fade as the speed rises, each
// sounding at full weight at its own band's centre.
//
// Put it on the aircraft's body or below it; without a body above it the sound stays silent
// (one warning). A scene that names no clips gets the synthesised bank: three bands of noise,
// a low rush at gliding speeds, a brighter one about 25 m/s and a hiss at 50 m/s.
class WindSound : public Component {
public:
    static constexpr int maxSpd = 50;  // m/s through the air that maps to x = 1
    static constexpr float pitchGain = 1.0f;
    static constexpr float pitchOffset = 0.6f;  // pitch at rest
    static constexpr float volumeGain = 1.0f;

    static constexpr int kBankClips = 3;  // clips in the synthesised bank

    std::vector<std::shared_ptr<AudioClip>> sfx_Wind;  // slowest band first; none: the bank

    void onStart() override;
    void onFrame() override;

    const std::vector<Handle<AudioSource>>& audioSource() const { return audioSource_; }

    // Band-limited noise, slowest band first; made once and shared.
    static const std::vector<std::shared_ptr<AudioClip>>& Bank();

    static void Reflect(Reflection<WindSound>& r);

private:
    void SetUPSFX();

    Handle<RigidBody> rb_;
    std::vector<Handle<AudioSource>> audioSource_;
    bool monoSFX_ = false;
    int numSFX_ = 0;
};

}  // namespace aloft
