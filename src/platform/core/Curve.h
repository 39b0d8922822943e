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

    float Evaluate(float time) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const CurveKey& operator[](int i) const { return keys_[static_cast<size_t>(i)]; }
    bool operator==(const Curve&) const = default;

private:
    std::vector<CurveKey> keys_;
};

}  // namespace aloft
