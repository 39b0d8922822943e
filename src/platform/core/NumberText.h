#pragma once

#include <string>
#include <string_view>

namespace aloft {

// Formats a number with a digit pattern: "0" whole, "0.0" one decimal, "0.00" two, ...
// Literal text around the digits is kept ("0.0 kn", "0°"); a '%' multiplies by 100
// ("0%"). Rounds to nearest with halves away from zero. "#" digits are optional
// leading digits, as in "#0.0"; after the point they are decimals shown only when not 0
// ("0.0#"). Halves are decided on the value printed to 15 significant digits, so 1.005 with
// "0.00" gives "1.01" although the double is just below 1.005. A negative value that rounds
// to zero prints without "-". Any '%' multiplies by 100 once. A pattern without placeholders
// is returned as it is; NaN and infinities (also 1e307 times 100 for "%") show "--" for the digits,
// the text around them kept ("-- kn"): a readout with no reading.
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace aloft
