#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace aloft {

// How one joystick (a transmitter on USB or a simulator cable, a flight stick) becomes the
// channels 1..6: a calibration per raw axis, and per channel the axis that feeds it and how its
// value is shaped. Pure data and arithmetic: the SDL and browser backends only feed raw axes.
//
// Raw axes read -1..1 as the device reports them. A channel's value, from raw r:
//   x = calibrated r  (0 at the recorded centre, -1 at the minimum, +1 at the maximum, linear on
//                      each side, clamped to -1..1)
//   x = -x                                     if reversed
//   x = 0                    if |x| <= d       (dead band d)
//   x = sign(x)(|x| - d) / (1 - d)  otherwise, so full travel still reads 1
//   y = (1 - e) x + e x^3                      (expo e: softer round the centre)
//   out = clamp(rate * y + trim, -1, 1)
struct JoystickProfile {
    static constexpr int kChannels = 6;
    static constexpr int kMaxAxes = 16;             // raw axes kept per device
    static constexpr float kMaxTrim = 0.25f;        // of full travel, either way
    static constexpr float kMaxDeadBand = 0.5f;     // of half travel
    static constexpr float kMinRate = 0.1f;         // a channel never goes dead by its rate
    static constexpr float kMinSweepTravel = 0.1f;  // raw travel each way that counts as moved

    struct AxisCalibration {
        float centre = 0.0f;  // raw reading at rest
        float min = -1.0f;    // raw reading at one end of travel (below centre)
        float max = 1.0f;     // at the other end (above centre)
        float Apply(float raw) const;
    };

    struct Channel {
        int axis = -1;  // 0-based raw axis; -1 for none (the channel reads 0)
        bool reverse = false;
        float trim = 0.0f;      // -kMaxTrim..kMaxTrim, added last
        float deadBand = 0.0f;  // 0..kMaxDeadBand
        float expo = 0.0f;      // 0..1
        float rate = 1.0f;      // kMinRate..1
        // The shaping of a calibrated value x (reverse, dead band, expo, rate, trim).
        float Shape(float x) const;
        // Holds every field to its range (a hand-edited settings file, a slider).
        void Clamp();
    };

    // Index = raw axis; an axis past the end reads as the default calibration.
    std::vector<AxisCalibration> axes;
    std::array<Channel, kChannels> channels{};

    // Raw axes by stick position, as most devices number them: 0, 1 the left stick's x and y,
    // 2, 3 the right stick's, 4 and 5 knobs or switches; y reads negative pushed away.
    // Mode 2: throttle and rudder on the left stick, ailerons and elevator on the right.
    // Mode 1: elevator and rudder on the left, throttle and ailerons on the right.
    // Channels: 1 ailerons, 2 elevator (+ pulled back), 3 throttle (+ open: reversed, as its
    // stick reads negative pushed away), 4 rudder, 5 and 6 the knobs. Calibration, trims and the
    // rest are left as they are.
    void ApplyPreset(int mode);
    static JoystickProfile Preset(int mode);
    // 1 or 2 when the channels' axes and reverses are that preset's, else 0.
    int PresetMode() const;

    const AxisCalibration& Calibration(int axis) const;
    // Channel 1..6 from the device's raw axes; 0 for a channel without an axis or an axis the
    // device does not have.
    float ChannelValue(int channel, const std::vector<float>& raw) const;

    Json ToJson() const;
    // Reads what ToJson wrote; values out of range are clamped, an inconsistent calibration
    // (min, centre, max not rising) falls back to the default for that axis. False, with the
    // reason, for anything that is not such an object; `out` is then left alone.
    static bool FromJson(const Json& j, JoystickProfile& out, std::string* why = nullptr);
};

// Records a calibration: the sticks at rest first, then moved round every limit.
class CalibrationSweep {
public:
    // The centre of every axis: the readings now.
    void Begin(const std::vector<float>& raw);
    // Widens each axis's minimum and maximum to take in the readings.
    void Add(const std::vector<float>& raw);
    bool started() const { return started_; }
    // One calibration per axis seen. An axis not moved at least kMinSweepTravel each way from
    // its centre keeps its entry of `previous` (a switch left alone, a broken pot); its index
    // goes into `unmoved` when given.
    std::vector<JoystickProfile::AxisCalibration> Finish(
        const std::vector<JoystickProfile::AxisCalibration>& previous,
        std::vector<int>* unmoved = nullptr) const;

private:
    std::vector<JoystickProfile::AxisCalibration> seen_;
    bool started_ = false;
};

}  // namespace aloft
