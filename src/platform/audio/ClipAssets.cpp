// The "clips" asset kind: an object with exactly one source, plus optional "gain" (a factor
// >= 0 on every sample) and, for generated clips, "sampleRate" (8000..192000, default 44100):
//   {"wav": "path.wav"}   16-bit PCM or 32-bit float, any channels mixed to mono; the path is
//                         relative to the directory of the file being loaded, or absolute
//   {"tone": {"frequency": 880, "seconds": 1, "shape": "sine"|"square"|"saw"|"triangle"}}
//   {"noise": {"seconds": 2, "color": "white"|"pink"|"brown", "seed": 1}}
//                         optional "band": [low, high] Hz keeps the noise to that band (low 0:
//                         no high-pass), as the rush of air in a wind sound
//   {"engine": {"frequency": 60, "harmonics": [1, 0.5, 0.25], "seconds": 1, "roughness": 0.1,
//               "seed": 1}}
// Generated clips loop seamlessly and are the same on every run (see ClipSynth).

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SerializeContext.h"

namespace aloft {

namespace {

// At the highest sample rate this allows 60 * 192000 = 11,520,000 samples, about 46 MB as floats.
constexpr float kMaxSeconds = 60.0f;  // a generated clip is held in memory whole
constexpr float kMaxGain = 16.0f;
const char* const kSources = "wav, tone, noise, engine";
const char* const kToneForm = R"({"frequency": 880, "seconds": 1, "shape": "sine"})";
const char* const kNoiseForm =
    R"({"seconds": 1, "color": "white", "seed": 1, "band": [200, 2000]})";
const char* const kEngineForm =
    R"({"frequency": 60, "harmonics": [1, 0.5, 0.25], "seconds": 1, "roughness": 0.1, "seed": 1})";

// Rejects a misspelled optional key, which would otherwise silently leave its default in force.
// `form` is a sample object quoted in the message, so it has to show the same keys as `allowed`.
void CheckKeys(const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> allowed,
               const char* form) {
    if (!j.is_object()) ctx.FailType(std::string("an object ") + form, j);
    for (const auto& [key, value] : j.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        // While a Scope lives, its key is part of the JSON path that an error reports, so it is
        // opened before any check on that key's value.
        LoadContext::Scope s(ctx, key);
        ctx.Fail("unknown key '" + key + "' (expected " + form + ")");
    }
}

// An optional number in [lo, hi] (or (lo, hi] when lo is exclusive).
float Number(const Json& j, const char* key, float fallback, float lo, float hi, bool loExclusive,
             LoadContext& ctx) {
    // The fallback is returned as it is, without the range check, so callers must pass one that
    // lies in the range.
    if (!j.contains(key)) return fallback;
    LoadContext::Scope s(ctx, key);
    float v = detail::LoadFloat(j.at(key), ctx);
    // With lo = 0, "seconds" excludes 0 because a clip needs a length, while "roughness" and
    // "gain" accept it; hi itself is accepted in both forms.
    if ((loExclusive ? v <= lo : v < lo) || v > hi)
        ctx.Fail((Str() << "expected " << key << (loExclusive ? " > " : " >= ") << lo
                        << " and <= " << hi << ", got " << JsonExcerpt(j.at(key)))
                     .str());
    return v;
}

// Unlike the values read through Number, the frequency has no default. The limit depends on the
// rate, so the clip's sample rate must be final before this is called.
float Frequency(const Json& j, int rate, const char* form, LoadContext& ctx) {
    if (!j.contains("frequency"))
        ctx.Fail(std::string("missing 'frequency' (expected ") + form + ")");
    LoadContext::Scope s(ctx, "frequency");
    float f = detail::LoadFloat(j.at("frequency"), ctx);
    // Written as a negated range so that NaN fails too. At 44100 the limit is 22050, and 22050
    // itself is rejected.
    if (!(f > 0.0f && f < 0.5f * static_cast<float>(rate)))
        ctx.Fail("expected a frequency in Hz above 0 and below half the sample rate (" +
                 std::to_string(rate / 2) + "), got " + JsonExcerpt(j.at("frequency")));
    return f;
}

uint64_t Seed(const Json& j, LoadContext& ctx) {
    if (!j.contains("seed")) return 1;
    LoadContext::Scope s(ctx, "seed");
    // The upper bound is the largest signed 64-bit value, so the cast to unsigned keeps every
    // accepted seed unchanged.
    return static_cast<uint64_t>(detail::LoadInteger(j.at("seed"), ctx, 0, 0x7fffffffffffffffLL));
}

// Maps a name to an enumerator. The table carries the enumerators as int so one lookup serves
// every enum, and the cast back is valid as long as the table holds values of E only.
template <typename E>
E Choice(const Json& j, const char* key, E fallback,
         const std::vector<std::pair<std::string, int>>& names, LoadContext& ctx) {
    if (!j.contains(key)) return fallback;
    LoadContext::Scope s(ctx, key);
    if (!j.at(key).is_string()) ctx.FailType("a name", j.at(key));
    return static_cast<E>(detail::FindEnumValue(j.at(key), ctx, names));
}

// Returns the mono samples and overwrites `rate` with the file's own rate; the two belong
// together, as playing the samples at another rate would change their pitch.
std::vector<float> LoadWav(const Json& j, LoadContext& ctx, int& rate) {
    if (!j.is_string() || j.get<std::string>().empty()) ctx.FailType("the path of a WAV file", j);
    std::filesystem::path path(j.get<std::string>());
    // For a scene "levels/a.json", "wind.wav" becomes "levels/wind.wav". If ctx.file has no
    // directory part, the path stays relative to the working directory.
    if (path.is_relative()) path = std::filesystem::path(ctx.file).parent_path() / path;
    try {
        WavFile::Data data = WavFile::Read(path.string());
        rate = data.sampleRate;
        return WavFile::MixToMono(data);
    } catch (const LoadError& e) {
        // Keep the scene's JSON path to the clip, and name the WAV file.
        ctx.Fail(e.file() + ": " + e.message());
    }
}

// Builds the samples for a kind that LoadClip has already checked: whatever is neither "tone" nor
// "noise" is taken as "engine", so a new kind needs its own branch before the end.
std::vector<float> Generate(const std::string& kind, const Json& j, int rate, LoadContext& ctx) {
    using Shape = ClipSynth::Shape;
    using Color = ClipSynth::NoiseColor;
    if (kind == "tone") {
        CheckKeys(j, ctx, {"frequency", "seconds", "shape"}, kToneForm);
        float frequency = Frequency(j, rate, kToneForm, ctx);
        float seconds = Number(j, "seconds", 1.0f, 0.0f, kMaxSeconds, true, ctx);
        Shape shape = Choice(j, "shape", Shape::Sine,
                             {{"sine", int(Shape::Sine)},
                              {"square", int(Shape::Square)},
                              {"saw", int(Shape::Saw)},
                              {"triangle", int(Shape::Triangle)}},
                             ctx);
        return ClipSynth::Tone(frequency, seconds, shape, rate);
    }
    if (kind == "noise") {
        CheckKeys(j, ctx, {"seconds", "color", "seed", "band"}, kNoiseForm);
        float seconds = Number(j, "seconds", 1.0f, 0.0f, kMaxSeconds, true, ctx);
        Color color = Choice(j, "color", Color::White,
                             {{"white", int(Color::White)},
                              {"pink", int(Color::Pink)},
                              {"brown", int(Color::Brown)}},
                             ctx);
        if (j.contains("band")) {
            LoadContext::Scope s(ctx, "band");
            const Json& band = j.at("band");
            std::vector<float> hz;
            // A band that is not an array leaves hz empty, so it fails the size test below with
            // the same message as a wrong count. That test also has to come first, as it guards
            // hz[0] and hz[1].
            if (band.is_array()) FieldCodec<std::vector<float>>::Load(hz, band, ctx);
            if (hz.size() != 2 || !(hz[0] >= 0.0f && hz[0] < hz[1] && hz[1] < 0.5f * rate))
                ctx.Fail("expected [low, high] in Hz with 0 <= low < high < " +
                         std::to_string(rate / 2) + " (half the sample rate), got " +
                         JsonExcerpt(band));
            return ClipSynth::BandNoise(seconds, color, hz[0], hz[1], Seed(j, ctx), rate);
        }
        return ClipSynth::Noise(seconds, color, Seed(j, ctx), rate);
    }
    CheckKeys(j, ctx, {"frequency", "harmonics", "seconds", "roughness", "seed"}, kEngineForm);
    float frequency = Frequency(j, rate, kEngineForm, ctx);
    // Used when "harmonics" is absent; a given list replaces it whole instead of being merged with
    // it.
    std::vector<float> harmonics = {1.0f, 0.5f, 0.33f, 0.25f};
    if (j.contains("harmonics")) {
        LoadContext::Scope s(ctx, "harmonics");
        const Json& h = j.at("harmonics");
        if (!h.is_array() || h.empty() || h.size() > ClipSynth::kMaxHarmonics)
            ctx.Fail("expected an array of 1 to " + std::to_string(ClipSynth::kMaxHarmonics) +
                     " harmonic amplitudes, got " + JsonExcerpt(h));
        FieldCodec<std::vector<float>>::Load(harmonics, h, ctx);
        // A list of zeros only would pass the size check and produce a silent clip. Negative
        // amplitudes count as sound, since they merely invert the harmonic.
        bool any =
            std::any_of(harmonics.begin(), harmonics.end(), [](float a) { return a != 0.0f; });
        if (!any) ctx.Fail("expected at least one harmonic amplitude that is not 0");
    }
    float seconds = Number(j, "seconds", 1.0f, 0.0f, kMaxSeconds, true, ctx);
    float roughness = Number(j, "roughness", 0.1f, 0.0f, 1.0f, false, ctx);
    return ClipSynth::Engine(frequency, harmonics, seconds, roughness, Seed(j, ctx), rate);
}

// Works in two steps: the first loop finds the single source and rejects stray keys, then the
// values are read in the order they depend on each other, sample rate, samples, gain.
std::shared_ptr<Asset> LoadClip(const Json& j, LoadContext& ctx) {
    const std::string expected = std::string("one of ") + kSources;
    if (!j.is_object()) ctx.FailType("a clip: an object with " + expected, j);
    std::string kind;
    for (const auto& [key, value] : j.items()) {
        if (key == "gain" || key == "sampleRate") continue;
        LoadContext::Scope s(ctx, key);
        if (key != "wav" && key != "tone" && key != "noise" && key != "engine")
            ctx.Fail("unknown key '" + key + "' (expected " + expected + ", gain or sampleRate)");
        // A second source is refused instead of ignored, since which one won would depend on the
        // order in which the keys are visited.
        if (!kind.empty()) ctx.Fail("a clip has one source, and '" + kind + "' is already given");
        kind = key;
    }
    // Reached by an empty object and by one with only settings, such as {"gain": 2}.
    if (kind.empty()) ctx.Fail("expected " + expected);

    auto clip = std::make_shared<AudioClip>();
    if (j.contains("sampleRate")) {
        LoadContext::Scope s(ctx, "sampleRate");
        if (kind == "wav") ctx.Fail("a WAV clip keeps the sample rate of its file");
        clip->sampleRate =
            static_cast<int>(detail::LoadInteger(j.at("sampleRate"), ctx, 8000, 192000));
    }
    {
        LoadContext::Scope s(ctx, kind);
        // LoadWav takes clip->sampleRate by reference and replaces it with the file's rate,
        // whereas Generate takes it by value and synthesizes at the rate chosen above.
        clip->samples = kind == "wav" ? LoadWav(j.at(kind), ctx, clip->sampleRate)
                                      : Generate(kind, j.at(kind), clip->sampleRate, ctx);
    }
    // Applied after synthesis, which scales the peak to 1, so a gain of 0.5 on a tone gives a peak
    // of 0.5. Nothing is clamped here: a gain above 1 can push samples beyond -1..1.
    float gain = Number(j, "gain", 1.0f, 0.0f, kMaxGain, false, ctx);
    if (gain != 1.0f)
        for (float& s : clip->samples) s *= gain;
    return clip;
}

// Registers the loader during static initialization; the comma expression only supplies a value
// for the constant. No other code names this constant, so the object file has to be linked in for
// the "clips" kind to exist.
[[maybe_unused]] const bool kRegistered =
    (AssetLibrary::RegisterKind(AudioClip::kAssetKind, LoadClip), true);

}  // namespace

}  // namespace aloft
