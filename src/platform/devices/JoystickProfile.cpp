/*
 * Turns a device's raw axis readings into channel values, and stores, restores and measures the
 * settings for that. ChannelValue is the path of a reading: it picks the channel's axis, runs the
 * reading through that axis's calibration, then shapes the result. FromJson accepts only rising
 * calibrations and passes each channel through Clamp, which keeps the divisions in Apply and Shape
 * meaningful. CalibrationSweep works apart from a profile: Begin, then Add for each set of
 * readings, then Finish, whose result can serve as a profile's axes.
 */
#include "platform/devices/JoystickProfile.h"

#include <algorithm>
#include <cmath>

namespace aloft {

namespace {

struct PresetChannel {
    int axis;
    bool reverse;
};
// Channels 1..6 of each mode (see the header for the axis numbering).
constexpr std::array<PresetChannel, JoystickProfile::kChannels> kMode2{
    {{2, false}, {3, false}, {1, true}, {0, false}, {4, false}, {5, false}}};
constexpr std::array<PresetChannel, JoystickProfile::kChannels> kMode1{
    {{2, false}, {1, false}, {3, true}, {0, false}, {4, false}, {5, false}}};

const std::array<PresetChannel, JoystickProfile::kChannels>* PresetFor(int mode) {
    if (mode == 1) return &kMode1;
    if (mode == 2) return &kMode2;
    return nullptr;
}

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// A missing key, a value of another type and a non-finite number all give the fallback, so one bad
// field does not reject the whole profile.
float ReadFloat(const Json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    return Finite(it->get<float>(), fallback);
}

}  // namespace

float JoystickProfile::AxisCalibration::Apply(float raw) const {
    if (!std::isfinite(raw)) return 0.0f;
    const float d = raw - centre;
    const float span = d >= 0.0f ? max - centre : centre - min;
    if (!(span > 0.0f)) return 0.0f;
    return std::clamp(d / span, -1.0f, 1.0f);
}

float JoystickProfile::Channel::Shape(float x) const {
    if (reverse) x = -x;
    const float magnitude = std::fabs(x);
    x = magnitude <= deadBand ? 0.0f : std::copysign((magnitude - deadBand) / (1.0f - deadBand), x);
    const float y = (1.0f - expo) * x + expo * x * x * x;
    return std::clamp(rate * y + trim, -1.0f, 1.0f);
}

// Non-finite values are replaced before clamping because std::clamp lets NaN through. The cap on
// the dead band also keeps Shape's divisor, 1 - deadBand, at 0.5 or more.
void JoystickProfile::Channel::Clamp() {
    axis = std::clamp(axis, -1, kMaxAxes - 1);
    trim = std::clamp(Finite(trim, 0.0f), -kMaxTrim, kMaxTrim);
    deadBand = std::clamp(Finite(deadBand, 0.0f), 0.0f, kMaxDeadBand);
    expo = std::clamp(Finite(expo, 0.0f), 0.0f, 1.0f);
    rate = std::clamp(Finite(rate, 1.0f), kMinRate, 1.0f);
}

void JoystickProfile::ApplyPreset(int mode) {
    const auto* preset = PresetFor(mode);
    if (!preset) return;
    for (size_t i = 0; i < channels.size(); ++i) {
        channels[i].axis = (*preset)[i].axis;
        channels[i].reverse = (*preset)[i].reverse;
    }
}

JoystickProfile JoystickProfile::Preset(int mode) {
    JoystickProfile p;
    p.ApplyPreset(mode);
    return p;
}

int JoystickProfile::PresetMode() const {
    for (int mode : {1, 2}) {
        const auto& preset = *PresetFor(mode);
        bool same = true;
        for (size_t i = 0; i < channels.size() && same; ++i)
            same = channels[i].axis == preset[i].axis && channels[i].reverse == preset[i].reverse;
        if (same) return mode;
    }
    return 0;
}

const JoystickProfile::AxisCalibration& JoystickProfile::Calibration(int axis) const {
    static const AxisCalibration kDefault;
    if (axis < 0 || axis >= static_cast<int>(axes.size())) return kDefault;
    return axes[static_cast<size_t>(axis)];
}

// A channel without a usable axis returns before Shape, so its trim is not applied either.
float JoystickProfile::ChannelValue(int channel, const std::vector<float>& raw) const {
    if (channel < 1 || channel > kChannels) return 0.0f;
    const Channel& c = channels[static_cast<size_t>(channel - 1)];
    if (c.axis < 0 || c.axis >= static_cast<int>(raw.size())) return 0.0f;
    return c.Shape(Calibration(c.axis).Apply(raw[static_cast<size_t>(c.axis)]));
}

Json JoystickProfile::ToJson() const {
    Json j = Json::object();
    Json a = Json::array();
    // Written as min, centre, max, while AxisCalibration declares centre first; FromJson puts the
    // three back in the struct's order.
    for (const AxisCalibration& c : axes) a.push_back({c.min, c.centre, c.max});
    j["axes"] = std::move(a);
    Json ch = Json::array();
    for (const Channel& c : channels)
        ch.push_back({{"axis", c.axis},
                      {"reverse", c.reverse},
                      {"trim", c.trim},
                      {"deadBand", c.deadBand},
                      {"expo", c.expo},
                      {"rate", c.rate}});
    j["channels"] = std::move(ch);
    return j;
}

bool JoystickProfile::FromJson(const Json& j, JoystickProfile& out, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!j.is_object()) return fail("not an object");
    auto axesIt = j.find("axes");
    auto channelsIt = j.find("channels");
    if (axesIt == j.end() || !axesIt->is_array()) return fail("no \"axes\" array");
    if (channelsIt == j.end() || !channelsIt->is_array() || channelsIt->size() != kChannels)
        return fail("no \"channels\" array of 6");
    // Filled aside and moved into `out` at the very end, so a failure at a late channel leaves the
    // caller's profile as it was.
    JoystickProfile p;
    for (const Json& a : *axesIt) {
        if (static_cast<int>(p.axes.size()) == kMaxAxes) break;
        AxisCalibration c;
        if (a.is_array() && a.size() == 3 && a[0].is_number() && a[1].is_number() &&
            a[2].is_number()) {
            const AxisCalibration read{Finite(a[1].get<float>(), 0.0f),
                                       Finite(a[0].get<float>(), -1.0f),
                                       Finite(a[2].get<float>(), 1.0f)};
            if (read.min < read.centre && read.centre < read.max) c = read;
        }
        // An unusable entry still takes its place as the default; skipping it would shift the
        // calibrations after it onto the wrong axes.
        p.axes.push_back(c);
    }
    for (size_t i = 0; i < kChannels; ++i) {
        const Json& c = (*channelsIt)[i];
        if (!c.is_object()) return fail("a channel that is not an object");
        Channel& ch = p.channels[i];
        // Clamped as long long before narrowing to int: 5000000000 ends as 15 instead of wrapping
        // to some other axis.
        if (auto it = c.find("axis"); it != c.end() && it->is_number_integer())
            ch.axis =
                static_cast<int>(std::clamp<long long>(it->get<long long>(), -1, kMaxAxes - 1));
        if (auto it = c.find("reverse"); it != c.end() && it->is_boolean())
            ch.reverse = it->get<bool>();
        ch.trim = ReadFloat(c, "trim", 0.0f);
        ch.deadBand = ReadFloat(c, "deadBand", 0.0f);
        ch.expo = ReadFloat(c, "expo", 0.0f);
        ch.rate = ReadFloat(c, "rate", 1.0f);
        ch.Clamp();
    }
    out = std::move(p);
    return true;
}

void CalibrationSweep::Begin(const std::vector<float>& raw) {
    seen_.clear();
    for (size_t i = 0; i < raw.size() && i < JoystickProfile::kMaxAxes; ++i) {
        // A non-finite reading counts as 0 instead of being dropped, so entry i of seen_ stays raw
        // axis i.
        const float r = Finite(raw[i], 0.0f);
        seen_.push_back({r, r, r});
    }
    started_ = true;
}

void CalibrationSweep::Add(const std::vector<float>& raw) {
    for (size_t i = 0; i < raw.size() && i < seen_.size(); ++i) {
        if (!std::isfinite(raw[i])) continue;
        seen_[i].min = std::min(seen_[i].min, raw[i]);
        seen_[i].max = std::max(seen_[i].max, raw[i]);
    }
}

std::vector<JoystickProfile::AxisCalibration> CalibrationSweep::Finish(
    const std::vector<JoystickProfile::AxisCalibration>& previous,
    std::vector<int>* unmoved) const {
    std::vector<JoystickProfile::AxisCalibration> out;
    for (size_t i = 0; i < seen_.size(); ++i) {
        const auto& s = seen_[i];
        // Both sides must have moved: centre 0, min -0.05 and max 0.9 keeps the previous entry, as
        // 0.05 is under 0.1. An accepted entry therefore has its centre strictly between min and
        // max.
        const bool moved = s.centre - s.min >= JoystickProfile::kMinSweepTravel &&
                           s.max - s.centre >= JoystickProfile::kMinSweepTravel;
        if (moved) {
            out.push_back(s);
            continue;
        }
        out.push_back(i < previous.size() ? previous[i] : JoystickProfile::AxisCalibration{});
        if (unmoved) unmoved->push_back(static_cast<int>(i));
    }
    return out;
}

}  // namespace aloft
