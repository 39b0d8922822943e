#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Handle.h"

namespace aloft {

class Component;
class SceneNode;

// Named values that components publish for every telemetry row of their scene (the pilot's
// channels "ch1".."ch6", the wind at the watched node "wind_x".."wind_z"). Telemetry knows its
// standard columns by name and appends any other name after them. A column reads only while its
// owner lives; adding a name again hands the column to the new owner, so the component started
// last wins, as InputManager::Instance does.
class TelemetryColumns {
public:
    using Reader = std::function<float(const SceneNode& watched)>;

    void Add(std::string name, Component& owner, Reader read);
    // False, leaving `value` alone, when no living owner provides the column.
    bool Read(std::string_view name, const SceneNode& watched, float& value) const;
    // Every column added so far, in the order first added.
    std::vector<std::string> names() const;

private:
    struct Column {
        std::string name;
        Handle<Component> owner;
        Reader read;
    };
    std::vector<Column> columns_;
};

}  // namespace aloft
