#include "platform/core/Curve.h"

#include <algorithm>
#include <utility>

namespace aloft {

namespace {

bool EarlierTime(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

// Index of the last key with time <= t, for keys.front().time <= t < keys.back().time.
// Short curves (most authored ones) are faster to walk than to bisect.
size_t SegmentStart(const std::vector<CurveKey>& keys, float t) {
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

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) {
    SetKeys(std::move(keys));
}

int Curve::AddKey(CurveKey key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierTime);
    auto inserted = keys_.insert(at, key);  // may reallocate: read begin() only after
    return static_cast<int>(inserted - keys_.begin());
}

void Curve::SetKeys(std::vector<CurveKey> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), EarlierTime);
}

// Keys sharing a time make a step: from that time on the later key's value holds, and the
// zero-length segment between them is never interpolated.
float Curve::Evaluate(float time) const {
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
