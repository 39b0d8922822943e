#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/devices/JoystickProfile.h"

namespace aloft {

class SettingsStore;

// The plain joysticks plugged in (devices that are not game controllers: a transmitter shows up
// as one), their raw axes as last read, and each one's profile. One of them, the chosen one,
// drives the input axes "Channel_1".."Channel_6" through its profile (Input::EndEvents); the
// others are read so that the Controls screen can show and choose them.
//
// A device's profile is kept by its GUID: in the settings store under SettingsKey(guid) when
// one is attached, and in memory for this run either way, so a device plugged in again (or the
// next run) finds its calibration and mapping. A device never seen gets the mode-2 preset.
class Joysticks {
public:
    struct Device {
        int id = -1;       // the backend's instance id, unique while plugged
        std::string guid;  // the same for the same make and model of device
        std::string name;
        std::vector<float> raw;  // -1..1 per axis
        JoystickProfile profile;
    };

    static constexpr const char* kSettingsPrefix = "Joystick ";
    static std::string SettingsKey(const std::string& guid) { return kSettingsPrefix + guid; }
    // "Channel_1".."Channel_6": the input axes the chosen device drives.
    static const std::string& ChannelAxisName(int channel);

    // Where profiles persist (the engine attaches its settings); null keeps them in memory
    // only. Not owned.
    void SetStore(SettingsStore* store) { store_ = store; }

    // A device plugged in, with its axes at 0 until read (at most JoystickProfile::kMaxAxes).
    // It becomes the chosen one when none is. An id already present is replaced.
    void Add(int id, std::string guid, std::string name, int axisCount);
    // Ignored for an unknown id or axis; NaN is ignored, the rest clamped to -1..1.
    void SetAxis(int id, int axis, float raw);
    // The chosen device going chooses the first one left, or none.
    void Remove(int id);
    // -1 (or an unknown id) chooses none: the channels go back to the bindings.
    void Choose(int id);

    const std::vector<Device>& devices() const { return devices_; }
    Device* Find(int id);
    const Device* Find(int id) const;
    Device* chosen() { return Find(chosenId_); }
    const Device* chosen() const { return Find(chosenId_); }
    int chosenId() const { return chosenId_; }
    // Grows whenever a device comes, goes or is chosen (a screen that lists them).
    int generation() const { return generation_; }

    // Channel 1..6 of the chosen device; 0 without one.
    float ChannelValue(int channel) const;

    // Keeps the device's profile (memory, and the store when attached). Returns false when the
    // store refused the write (the profile still holds for this run).
    bool Save(int id);

private:
    JoystickProfile ProfileFor(const std::string& guid) const;

    std::vector<Device> devices_;
    std::map<std::string, JoystickProfile> known_;  // by GUID, this run
    SettingsStore* store_ = nullptr;
    int chosenId_ = -1;
    int generation_ = 0;
};

}  // namespace aloft
