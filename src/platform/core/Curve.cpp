/*
 * Keeps a curve's keys in time order, whether added singly or replaced together.
 */
#include "platform/core/Curve.h"

#include <algorithm>
#include <utility>

namespace aloft {

namespace {

bool EarlierTime(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) {
    SetKeys(std::move(keys));
}

int Curve::AddKey(CurveKey key) {
    // Lands after keys of equal time: adding time 1 to keys at 0, 1, 2 returns index 2.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierTime);
    auto inserted = keys_.insert(at, key);  // may reallocate: read begin() only after
    return static_cast<int>(inserted - keys_.begin());
}

void Curve::SetKeys(std::vector<CurveKey> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), EarlierTime);
}

}  // namespace aloft
