#pragma once

#include <string>
#include <string_view>

namespace aloft {

// A browser names a gamepad only by its id string ("Name (Vendor: 1209 Product: 4f54)" in one,
// "1209-4f54-Name" in another), the same for the same make and model. These turn it into what
// a joystick is kept by: a GUID for its profile in the settings, and a name to show.

// 32 hex digits, the same for the same id string in every run; different id strings differ.
std::string BrowserGamepadGuid(std::string_view id);
// The id without a trailing "(... Vendor: ... Product: ...)"; the id itself when that would
// leave nothing, "Gamepad" for an empty id.
std::string BrowserGamepadName(std::string_view id);

}  // namespace aloft
