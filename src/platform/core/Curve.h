#pragma once

#include <cstddef>
#include <vector>

namespace aloft {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key, value per unit time
    float outTangent = 0.0f;  // slope leaving the key

    constexpr CurveKey() = default;
    constexpr CurveKey(float t, float v) : time(t), value(v) {}
    constexpr CurveKey(float t, float v, float in, float out)
        : time(t), value(v), inTangent(in), outTangent(out) {}
    bool operator==(const CurveKey&) const = default;
};

// Keyed float curve. Between neighbouring keys: cubic Hermite with the left key's out
// tangent and the right key's in tangent. Outside the keys: the end keys' values.
// Keys are kept sorted by time (a stable sort, so keys given out of order are sorted
// where they are added rather than producing a curve that runs backwards). Keys sharing a
// time make a step: from that time on the later key's value applies. Empty curves give 0.
class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);

    // Returns the index the key landed at.
    int AddKey(CurveKey key);
    int AddKey(float time, float value) { return AddKey(CurveKey{time, value}); }
    void SetKeys(std::vector<CurveKey> keys);
    void Clear() { keys_.clear(); }

    // Inline: the aerodynamics evaluate several curves per part per step.
    float Evaluate(float time) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const CurveKey& operator[](int i) const { return keys_[static_cast<size_t>(i)]; }
    bool operator==(const Curve&) const = default;

private:
    // Index of the last key with time <= t, for keys.front().time <= t < keys.back().time.
    static size_t SegmentStart(const std::vector<CurveKey>& keys, float t);

    std::vector<CurveKey> keys_;
};

// Short curves (most authored ones) are faster to walk than to bisect.
inline size_t Curve::SegmentStart(const std::vector<CurveKey>& keys, float t) {
    size_t n = keys.size();
    if (n <= 8) {
        size_t i = 0;
        while (i + 2 < n && keys[i + 1].time <= t) ++i;
        return i;
    }
    size_t lo = 0, hi = n - 1;  // keys[lo].time <= t < keys[hi].time
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (keys[mid].time <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Keys sharing a time make a step: from that time on the later key's value holds, and the
// zero-length segment between them is never interpolated.
inline float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time < keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    size_t i = SegmentStart(keys_, time);
    const CurveKey& k0 = keys_[i];
    const CurveKey& k1 = keys_[i + 1];
    float dt = k1.time - k0.time;  // > 0: k0.time <= time < k1.time
    float u = (time - k0.time) / dt;
    float u2 = u * u;
    float u3 = u2 * u;
    // Hermite basis; tangents are slopes per unit time, hence the factor dt.
    float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h10 = u3 - 2.0f * u2 + u;
    float h01 = -2.0f * u3 + 3.0f * u2;
    float h11 = u3 - u2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace aloft
