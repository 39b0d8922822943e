#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"

namespace aloft {

// Which keys and controller axes drive each named input axis, and the scale of the pointer
// axes "Mouse X"/"Mouse Y". Loaded from assets/input/bindings.json; the format is described at
// the top of that file.
class InputBindings {
public:
    static constexpr int kControllerAxisCount = 6;
    static constexpr float kDefaultPointerScale = 0.1f;  // axis units per pixel
    static constexpr const char* kPointerAxisX = "Mouse X";
    static constexpr const char* kPointerAxisY = "Mouse Y";

    struct Axis {
        std::string name;
        std::vector<std::string> positive;  // canonical key names giving +1
        std::vector<std::string> negative;  // canonical key names giving -1
        std::string controllerAxis;         // "leftx", ...; empty for none
        bool invert = false;                // flips the controller part only
        float deadZone = 0.0f;              // 0..1: controller values below it read 0
        float keyRate = 0.0f;               // per second the key part ramps at; 0 jumps
        bool snap = false;                  // with keyRate: reversing starts from 0
    };

    // Throws LoadError naming the file, the JSON path and what was expected.
    static InputBindings FromFile(const std::string& path);
    static InputBindings FromText(std::string_view text, const std::string& fileForErrors);
    static InputBindings FromJson(const Json& doc, const std::string& fileForErrors);

    // Replaces an axis of the same name. Key names must be canonical.
    void AddAxis(Axis axis);
    const Axis* FindAxis(std::string_view name) const;
    const std::vector<Axis>& axes() const { return axes_; }

    float pointerScale() const { return pointerScale_; }
    void SetPointerScale(float scale) { pointerScale_ = scale; }

    static bool IsPointerAxis(std::string_view name);
    // 0..5 for "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
    // (case-insensitive); -1 otherwise.
    static int ControllerAxisIndex(std::string_view name);
    static const char* ControllerAxisName(int index);
    static bool IsTriggerAxis(int index) { return index >= 4; }

private:
    std::vector<Axis> axes_;
    float pointerScale_ = kDefaultPointerScale;
};

}  // namespace aloft
