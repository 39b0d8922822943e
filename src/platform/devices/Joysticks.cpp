/*
 * Keeps the connected joysticks, their latest raw axes and which one is chosen, and answers
 * channel reads from that one. Add gives a device its profile, SetAxis feeds it, and ChannelValue
 * runs the stored readings through the profile on demand. Edits to a device's profile outlast its
 * removal only once Save has copied them to known_, where ProfileFor looks first.
 */
#include "platform/devices/Joysticks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {

const std::string& Joysticks::ChannelAxisName(int channel) {
    static const std::array<std::string, JoystickProfile::kChannels> kNames{
        "Channel_1", "Channel_2", "Channel_3", "Channel_4", "Channel_5", "Channel_6"};
    static const std::string kNone;
    if (channel < 1 || channel > JoystickProfile::kChannels) return kNone;
    return kNames[static_cast<size_t>(channel - 1)];
}

// Memory comes before the store because it also holds profiles whose write was refused. Bad text,
// whether parsing throws or FromJson rejects it, ends in the same warning and the preset; nothing
// is written back, so the stored text stays.
JoystickProfile Joysticks::ProfileFor(const std::string& guid) const {
    if (auto it = known_.find(guid); it != known_.end()) return it->second;
    if (store_ && store_->HasKey(SettingsKey(guid))) {
        const std::string text = store_->GetString(SettingsKey(guid));
        JoystickProfile p;
        std::string why;
        try {
            if (JoystickProfile::FromJson(ParseJsonText(text, SettingsKey(guid)), p, &why))
                return p;
        } catch (const std::exception& e) {
            why = e.what();
        }
        Log::Warning(Str() << "settings: " << SettingsKey(guid) << " is no joystick profile ("
                           << why << "): mode 2 instead");
    }
    return JoystickProfile::Preset(2);
}

void Joysticks::Add(int id, std::string guid, std::string name, int axisCount) {
    // Removing first can move the choice: with 3 chosen and 5 also present, adding 3 again leaves
    // 5 chosen.
    Remove(id);
    Device d;
    d.id = id;
    // Looked up before guid is moved from on the next line.
    d.profile = ProfileFor(guid);
    d.guid = std::move(guid);
    d.name = std::move(name);
    d.raw.assign(static_cast<size_t>(std::clamp(axisCount, 0, JoystickProfile::kMaxAxes)), 0.0f);
    // This can move the other devices in memory, so pointers from Find or chosen must not be kept
    // across it.
    devices_.push_back(std::move(d));
    if (chosenId_ < 0) chosenId_ = id;
    ++generation_;
}

void Joysticks::SetAxis(int id, int axis, float raw) {
    Device* d = Find(id);
    // NaN is turned away here since std::clamp would pass it on; an infinity becomes 1 or -1.
    if (!d || axis < 0 || axis >= static_cast<int>(d->raw.size()) || std::isnan(raw)) return;
    d->raw[static_cast<size_t>(axis)] = std::clamp(raw, -1.0f, 1.0f);
}

void Joysticks::Remove(int id) {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [id](const Device& d) { return d.id == id; });
    if (it == devices_.end()) return;
    devices_.erase(it);
    if (chosenId_ == id) chosenId_ = devices_.empty() ? -1 : devices_.front().id;
    ++generation_;
}

void Joysticks::Choose(int id) {
    const int next = Find(id) ? id : -1;
    if (next == chosenId_) return;
    chosenId_ = next;
    ++generation_;
}

Joysticks::Device* Joysticks::Find(int id) {
    for (Device& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

const Joysticks::Device* Joysticks::Find(int id) const {
    for (const Device& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

float Joysticks::ChannelValue(int channel) const {
    const Device* d = chosen();
    return d ? d->profile.ChannelValue(channel, d->raw) : 0.0f;
}

bool Joysticks::Save(int id) {
    const Device* d = Find(id);
    if (!d) return false;
    known_[d->guid] = d->profile;
    // Another plugged device of the same make follows at once, as it would when plugged again.
    for (Device& other : devices_)
        if (other.guid == d->guid && other.id != id) other.profile = d->profile;
    if (!store_) return true;
    return store_->SetString(SettingsKey(d->guid), d->profile.ToJson().dump());
}

}  // namespace aloft
