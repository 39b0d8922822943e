#include "atmosphere/WindSound.h"

#include "atmosphere/Wind.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneNode.h"

namespace aloft {

namespace {

constexpr float kSpatialBlend = 1.0f;   // fully positional
constexpr float kMinDistance = 7.0f;    // m: full loudness within
constexpr float kMaxDistance = 100.0f;  // m: no further fading beyond

// The bank's bands in Hz, slowest first. Played at pitch 0.6 at rest to 1.6 at 50 m/s, so
// the rush brightens with speed within each band as well as from band to band.
struct Band {
    float lowHz, highHz;
    ClipSynth::NoiseColor color;
};
constexpr Band kBands[WindSound::kBankClips] = {
    {60.0f, 500.0f, ClipSynth::NoiseColor::Pink},
    {150.0f, 1500.0f, ClipSynth::NoiseColor::Pink},
    {400.0f, 4000.0f, ClipSynth::NoiseColor::White},
};
constexpr float kBankSeconds = 2.0f;

}  // namespace

const std::vector<std::shared_ptr<AudioClip>>& WindSound::Bank() {
    static const std::vector<std::shared_ptr<AudioClip>> bank = [] {
        std::vector<std::shared_ptr<AudioClip>> clips;
        const int rate = AudioClip::kDefaultSampleRate;
        for (int k = 0; k < kBankClips; ++k) {
            const Band& b = kBands[k];
            const uint64_t seed = 11 + static_cast<uint64_t>(k);
            auto clip = std::make_shared<AudioClip>();
            clip->samples =
                ClipSynth::BandNoise(kBankSeconds, b.color, b.lowHz, b.highHz, seed, rate);
            clip->sampleRate = rate;
            // The dump says how it was made, in the clips asset's own form.
            clip->source =
                Json{{"noise",
                      {{"seconds", kBankSeconds},
                       {"color", b.color == ClipSynth::NoiseColor::Pink ? "pink" : "white"},
                       {"seed", seed},
                       {"band", {b.lowHz, b.highHz}}}}};
            clips.push_back(std::move(clip));
        }
        return clips;
    }();
    return bank;
}

void WindSound::onStart() {
    rb_ = node().GetComponentInParent<RigidBody>();
    if (!rb_.get())
        Log::Warning(Str() << "WindSound on '" << node().Path()
                           << "': no RigidBody on its object or above it; it stays silent");
    SetUPSFX();
}

void WindSound::SetUPSFX() {
    if (sfx_Wind.empty()) sfx_Wind = Bank();
    numSFX_ = static_cast<int>(sfx_Wind.size());
    if (numSFX_ == 1) monoSFX_ = true;
    audioSource_.clear();
    for (const std::shared_ptr<AudioClip>& clip : sfx_Wind) {
        AudioSource& source = node().AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip = clip;
        source.loop = true;
        source.SetVolume(0.0f);
        source.SetSpatialBlend(kSpatialBlend);
        source.SetMinDistance(kMinDistance);
        source.SetMaxDistance(kMaxDistance);
        if (clip) source.Play();  // a null entry (a scene's null) keeps its place, silent
        audioSource_.push_back(&source);
    }
}

void WindSound::onFrame() {
    const RigidBody* rb = rb_.get();
    if (!rb || numSFX_ == 0) return;
    const float x = (rb->velocity() - Wind::globalWind).Length() / static_cast<float>(maxSpd);
    const float pitch = pitchGain * x * x + pitchOffset;
    const float volume = volumeGain * x * x;
    if (monoSFX_) {
        if (AudioSource* s = audioSource_[0].get()) {
            s->SetPitch(pitch);
            s->SetVolume(volume);
        }
        return;
    }
    // Each source's weight is a triangle over its neighbours' band centres; sources outside
    // their triangle keep what they had (above the fastest band that leaves the last one sounding
    // as it faded).
    const float g = x * static_cast<float>(numSFX_ - 1);
    for (int k = 0; k < numSFX_; ++k) {
        const float fk = static_cast<float>(k);
        if (g < fk - 1.0f || g > fk + 1.0f) continue;
        const float weight = g <= fk ? g - (fk - 1.0f) : (fk + 1.0f) - g;
        if (AudioSource* s = audioSource_[static_cast<size_t>(k)].get()) {
            s->SetVolume(volume * weight);
            s->SetPitch(pitch);
        }
    }
}

void WindSound::Reflect(Reflection<WindSound>& r) {
    ALOFT_FIELD(r, sfx_Wind);
    ALOFT_STATE(r, rb);
    ALOFT_STATE(r, audioSource);
    ALOFT_STATE(r, monoSFX);
    ALOFT_STATE(r, numSFX);
}

ALOFT_COMPONENT(WindSound)

}  // namespace aloft
