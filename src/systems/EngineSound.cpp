/*
 * Builds looping engine sounds and mixes them by throttle. PropellerBank and BoosterBank
 * synthesise clips ordered from low to high throttle, MakeSources gives each clip a silent source
 * on a node, and CrossFade then sets the volume and pitch of the sources around the current
 * throttle. ClipThrottle and CrossFade must agree on even spacing, and the propeller clips are
 * tuned against CrossFadePitch, so changing one of these formulas alters what is heard from the
 * others.
 */
#include "systems/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "input/InputManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/core/DetMath.h"
#include "platform/core/Json.h"
#include "platform/scene/SceneNode.h"

namespace aloft::EngineSound {

namespace {

constexpr float kMinDistance = 60.0f;    // m
constexpr float kMaxDistance = 5000.0f;  // m
constexpr float kClipSeconds = 1.0f;
constexpr int kRate = AudioClip::kDefaultSampleRate;

// The note heard at idle and at full throttle: a two-blade propeller at about 2700 and
// 10000 rpm.
constexpr float kIdleHz = 90.0f;
constexpr float kFullHz = 330.0f;

// `source` says in the dump how the clip was made.
std::shared_ptr<AudioClip> Clip(std::vector<float> samples, Json source) {
    auto clip = std::make_shared<AudioClip>();
    clip->samples = std::move(samples);
    clip->sampleRate = kRate;
    clip->source = std::move(source);
    return clip;
}

// Loudness at the middle of clip i, as the propeller's cross-fade works it out.
float PropLoudness(float throttle) {
    // Gives 0.1 at idle and 1 at full throttle. PropellerBank needs the same formula as the caller
    // of CrossFade, or its notes come out off pitch.
    return 0.1f + 0.9f * throttle;
}

}  // namespace

float ThrottleFromChannel(int channel) {
    // Maps the channel's -1..1 to 0..1, so a centred stick is half throttle; readings beyond the
    // ends are clamped.
    return std::clamp((InputManager::ReadChannel(channel) + 1.0f) * 0.5f, 0.0f, 1.0f);
}

std::vector<Handle<AudioSource>> MakeSources(SceneNode& node,
                                             const std::vector<std::shared_ptr<AudioClip>>& clips) {
    std::vector<Handle<AudioSource>> sources;
    for (const auto& clip : clips) {
        AudioSource& s = node.AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = true;
        s.SetVolume(0.0f);
        s.SetSpatialBlend(1.0f);
        s.SetMinDistance(kMinDistance);
        s.SetMaxDistance(kMaxDistance);
        // A null clip still gets a source, though it is not started, so the index of a source
        // always matches that of its clip.
        if (clip) s.Play();
        sources.emplace_back(&s);
    }
    return sources;
}

void CrossFade(const std::vector<Handle<AudioSource>>& sources, float throttle, float loudness) {
    if (sources.empty()) return;
    // Places the throttle on the row of clips. With five sources, throttle 0.6 gives 2.4: source 2
    // is set to 0.6 of the loudness and source 3 to 0.4. A single source sits at 0 and gets the
    // full loudness.
    const float c = throttle * static_cast<float>(sources.size() - 1);
    for (size_t i = 0; i < sources.size(); ++i) {
        const float fi = static_cast<float>(i);
        if (c < fi - 1.0f || c > fi + 1.0f) continue;
        AudioSource* s = sources[i].get();
        if (!s) continue;
        // The gain rises from 0 at the clip before to full at the clip itself, then falls to 0 at
        // the clip after, so two neighbours' gains add up to `loudness`.
        s->SetVolume(c <= fi ? loudness * (c - (fi - 1.0f)) : loudness * ((fi + 1.0f) - c));
        s->SetPitch(CrossFadePitch(loudness));
    }
}

float ClipThrottle(int i, int n) {
    // The inverse of CrossFade's placement: clip 2 of 5 is centred on throttle 0.5. The test
    // avoids dividing by zero for a single clip.
    return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}

float CrossFadePitch(float loudness) {
    // Loudness 0 plays at 0.6 of the recorded pitch, 0.5 at 1.0 and 1 at 1.4.
    return 0.6f + 0.8f * loudness;
}

const std::vector<std::shared_ptr<AudioClip>>& PropellerBank() {
    // Built on the first call and then shared by all callers, so the synthesis is paid for once.
    static const std::vector<std::shared_ptr<AudioClip>> bank = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (int i = 0; i < kBankClips; ++i) {
            const float t = ClipThrottle(i, kBankClips);
            const float heard = kIdleHz + (kFullHz - kIdleHz) * t;
            // Divides out the pitch that CrossFade will apply. At idle the loudness is 0.1 and the
            // pitch 0.68, so the clip is made at about 132 Hz to be heard at 90; at full throttle
            // about 236 Hz is heard as 330.
            const float frequency = heard / CrossFadePitch(PropLoudness(t));
            // More and stronger overtones as the blades load up: a soft hum at idle, a hard
            // buzz at full throttle.
            const int count = 4 + 2 * i;
            // A smaller exponent leaves the overtones stronger: the second harmonic is about 0.33
            // at idle and 0.57 at full throttle.
            const float fall = 1.6f - 0.8f * t;
            std::vector<float> harmonics;
            for (int k = 1; k <= count; ++k)
                harmonics.push_back(1.0f / dm::Pow(static_cast<float>(k), fall));
            const float roughness = 0.15f - 0.1f * t;
            const unsigned seed = 11u + static_cast<unsigned>(i);
            // The same description a scene's "clips" would give, so a dump can be copied back.
            Json source = {{"engine",
                            {{"frequency", frequency},
                             {"harmonics", harmonics},
                             {"seconds", kClipSeconds},
                             {"roughness", roughness},
                             {"seed", seed}}}};
            out.push_back(
                Clip(ClipSynth::Engine(frequency, harmonics, kClipSeconds, roughness, seed, kRate),
                     std::move(source)));
        }
        return out;
    }();
    return bank;
}

const std::vector<std::shared_ptr<AudioClip>>& BoosterBank() {
    static const std::vector<std::shared_ptr<AudioClip>> bank = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (int i = 0; i < kBankClips; ++i) {
            const float t = ClipThrottle(i, kBankClips);
            // The base runs from 40 to 80 Hz over the bank. Unlike the propeller's, it is not
            // corrected for CrossFadePitch, so the playback pitch shifts it further.
            std::vector<float> rumble =
                ClipSynth::Engine(40.0f + 40.0f * t, {1.0f, 0.6f, 0.4f, 0.3f, 0.2f}, kClipSeconds,
                                  0.6f, 21u + static_cast<unsigned>(i), kRate);
            const std::vector<float> hiss = ClipSynth::Noise(
                kClipSeconds, t < 0.5f ? ClipSynth::NoiseColor::Brown : ClipSynth::NoiseColor::Pink,
                31u + static_cast<unsigned>(i), kRate);
            const float share = 0.4f + 0.4f * t;  // of noise in the mix
            float peak = 0.0f;
            for (size_t k = 0; k < rumble.size() && k < hiss.size(); ++k) {
                rumble[k] = (1.0f - share) * rumble[k] + share * hiss[k];
                peak = std::max(peak, std::fabs(rumble[k]));
            }
            // Scales the mix so that its largest sample is 1, whatever the noise share; a silent
            // clip is left alone to avoid dividing by zero.
            if (peak > 0.0f)
                for (float& s : rumble) s /= peak;
            out.push_back(Clip(std::move(rumble), {{"synthesised", "booster"}, {"clip", i}}));
        }
        return out;
    }();
    return bank;
}

}  // namespace aloft::EngineSound
