#include "platform/scene/TelemetryColumns.h"

#include <utility>

#include "platform/scene/Component.h"

namespace aloft {

void TelemetryColumns::Add(std::string name, Component& owner, Reader read) {
    for (Column& c : columns_)
        if (c.name == name) {
            c.owner = &owner;
            c.read = std::move(read);
            return;
        }
    columns_.push_back({std::move(name), &owner, std::move(read)});
}

bool TelemetryColumns::Read(std::string_view name, const SceneNode& watched, float& value) const {
    // Asked several times a frame; the names share prefixes ("ch1".."ch6"), so the last
    // character tells most of them apart before a full compare.
    for (const Column& c : columns_)
        if (c.name.size() == name.size() && !name.empty() && c.name.back() == name.back() &&
            c.name == name) {
            if (!c.owner) return false;
            value = c.read(watched);
            return true;
        }
    return false;
}

std::vector<std::string> TelemetryColumns::names() const {
    std::vector<std::string> out;
    for (const Column& c : columns_) out.push_back(c.name);
    return out;
}

}  // namespace aloft
