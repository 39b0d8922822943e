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
    for (const Column& c : columns_)
        if (c.name == name) {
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
