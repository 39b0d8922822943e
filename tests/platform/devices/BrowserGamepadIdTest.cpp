#include "platform/devices/BrowserGamepadId.h"

#include <gtest/gtest.h>

#include <set>

namespace aloft {
namespace {

// The GUID is what a transmitter's profile is stored by: it must come out the same from the
// same id in every run (a fixed value, not just equal within the run), and apart for
// different devices, including ids that differ only in the product number.
TEST(BrowserGamepadIdTest, GuidIsFixedPerIdAndApartBetweenIds) {
    const std::string chrome = "Test Transmitter (Vendor: 1209 Product: 4f54)";
    const std::string guid = BrowserGamepadGuid(chrome);
    EXPECT_EQ(guid.size(), 32u);
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
    // Pinned: profiles already stored under it would be lost if the hash changed.
    EXPECT_EQ(guid, "1140aff7e26639cb652dc54f99a05b40");

    std::set<std::string> seen;
    for (const char* id : {"Test Transmitter (Vendor: 1209 Product: 4f54)",
                           "Test Transmitter (Vendor: 1209 Product: 4f55)",
                           "1209-4f54-Test Transmitter", "", "a", "b"})
        EXPECT_TRUE(seen.insert(BrowserGamepadGuid(id)).second) << id;
}

TEST(BrowserGamepadIdTest, NameDropsTheVendorAndProductOnly) {
    const struct {
        const char* id;
        const char* name;
    } cases[] = {
        {"Test Transmitter (Vendor: 1209 Product: 4f54)", "Test Transmitter"},
        {"USB Joystick  (STANDARD GAMEPAD Vendor: 046d Product: c216)", "USB Joystick"},
        {"1209-4f54-Test Transmitter", "1209-4f54-Test Transmitter"},
        {"Stick (left hand)", "Stick (left hand)"},
        {"(Vendor: 1209 Product: 4f54)", "(Vendor: 1209 Product: 4f54)"},
        {"", "Gamepad"},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserGamepadName(c.id), c.name) << c.id;
}

}  // namespace
}  // namespace aloft
