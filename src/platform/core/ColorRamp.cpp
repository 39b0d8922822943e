#include "platform/core/ColorRamp.h"

#include <algorithm>
#include <utility>

namespace aloft {

namespace {

template <typename Key>
void SortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Linear blend of get(key) over keys sorted by time, held at the end keys. At a time shared
// by two keys the later one wins, as for Curve.
template <typename Key, typename Value, typename Get, typename Lerp>
Value Blend(const std::vector<Key>& keys, float time, Value none, Get get, Lerp lerp) {
    if (keys.empty()) return none;
    if (time < keys.front().time) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& k0 = *(next - 1);
    const Key& k1 = *next;
    return lerp(get(k0), get(k1), (time - k0.time) / (k1.time - k0.time));
}

}  // namespace

ColorRamp::ColorRamp(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void ColorRamp::SetKeys(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    SortByTime(colorKeys_);
    SortByTime(alphaKeys_);
}

// Colour and alpha are blended independently; missing colour keys read as white and
// missing alpha keys as opaque.
Color ColorRamp::Evaluate(float time) const {
    Color c = Blend(
        colorKeys_, time, Color::White(), [](const ColorKey& k) { return k.color; },
        [](Color p, Color q, float t) { return Color::Lerp(p, q, t); });
    float alpha = Blend(
        alphaKeys_, time, 1.0f, [](const AlphaKey& k) { return k.alpha; },
        [](float p, float q, float t) { return p + (q - p) * t; });
    return {c.r, c.g, c.b, alpha};
}

}  // namespace aloft
