/*
 * Derives a 32-digit hex GUID and a display name from a gamepad's id string alone, so equal ids
 * give equal results.
 */
#include "platform/devices/BrowserGamepadId.h"

#include <cstdint>
#include <cstdio>

namespace aloft {

namespace {

// FNV-1a, 64 bits, from a given basis: two of them make the 128 bits a GUID string has.
uint64_t Fnv1a(std::string_view text, uint64_t basis) {
    uint64_t h = basis;
    for (const char c : text) {
        // Without the cast, bytes above 127 would sign-extend where char is signed and change the
        // GUID.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::string BrowserGamepadGuid(std::string_view id) {
    const uint64_t a = Fnv1a(id, 0xcbf29ce484222325ull);
    const uint64_t b = Fnv1a(id, 0x84222325cbf29ce4ull);
    // Two 16-digit halves plus the terminating null.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return text;
}

std::string BrowserGamepadName(std::string_view id) {
    std::string_view name = id;
    const size_t open = name.rfind('(');
    // A found '(' also means name is not empty, as back() requires. "Pad (Vendor: 1)" becomes
    // "Pad".
    if (open != std::string_view::npos && name.back() == ')' &&
        name.find("Vendor", open) != std::string_view::npos) {
        std::string_view head = name.substr(0, open);
        while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
        // An id with nothing before the parenthesis stays whole.
        if (!head.empty()) name = head;
    }
    return name.empty() ? "Gamepad" : std::string(name);
}

}  // namespace aloft
