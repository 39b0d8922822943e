#include "platform/core/NumberText.h"

#include <limits>

#include <gtest/gtest.h>

namespace aloft {
namespace {

TEST(NumberTextTest, FormatTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        // Whole numbers, halves away from zero.
        {"0", 12.4, "12"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 9.5, "10"},
        {"0", 123456789, "123456789"},
        {"0", 1e20, "100000000000000000000"},
        // Decimals, decided on the decimal value a person reads.
        {"0.0", 0.05, "0.1"},
        {"0.0", -0.05, "-0.1"},
        {"0.00", 1.005, "1.01"},
        {"0.0", 99.96, "100.0"},
        {"0.000", 0.0005, "0.001"},
        {"0.0", 3, "3.0"},
        {"0.0", 1e-10, "0.0"},
        // No negative zero.
        {"0", -0.4, "0"},
        {"0.0", -0.04, "0.0"},
        {"0", -0.0, "0"},
        // Literal text and percent.
        {"0.0 kn", 12.34, "12.3 kn"},
        {"0°", 45.2, "45°"},
        {"x0", 10, "x10"},
        {"Alt: 0 m", -5.2, "Alt: -5 m"},
        {"Speed 0.", 3, "Speed 3."},  // a '.' with no digit after it is text
        {"0%", 0.456, "46%"},
        {"0%", 0.5, "50%"},
        {"0.0%", 0.1234, "12.3%"},
        {"kn", 5, "kn"},  // no placeholders: just the text
        // Optional and padded digits.
        {"#0.0", 0.25, "0.3"},
        {"#.00", 0.5, ".50"},
        {"#", 0, "0"},
        {"00", 5, "05"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"0.0#", 2, "2.0"},
        {"0.0#", 1.236, "1.24"},
        // Not numbers: no reading, the text around kept.
        {"0.0 kn", nan, "-- kn"},
        {"0", inf, "--"},
        {"0.0°", -inf, "--°"},
        {"0%", 1e307, "--%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatNumber(c.value, c.pattern))
            << "pattern \"" << c.pattern << "\", value " << c.value;
}

}  // namespace
}  // namespace aloft
