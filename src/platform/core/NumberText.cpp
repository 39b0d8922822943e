#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace aloft {

namespace {

constexpr int kSignificantDigits = 15;

bool IsPlaceholder(char c) {
    return c == '0' || c == '#';
}

// The digit part of a pattern: placeholders, optionally a '.' and more placeholders. A '.'
// counts only when a placeholder follows it, so "Speed 0." keeps its full stop.
struct DigitPattern {
    size_t begin = std::string_view::npos;  // npos: the pattern has no digits at all
    size_t end = 0;
    int minInt = 0;   // integer digits always shown ('0's, padded with zeros)
    int minFrac = 0;  // decimals always shown
    int maxFrac = 0;  // decimals rounded to; optional ones ('#') drop trailing zeros
};

DigitPattern ParsePattern(std::string_view p) {
    DigitPattern d;
    auto pointStarts = [&](size_t i) {
        return i + 1 < p.size() && p[i] == '.' && IsPlaceholder(p[i + 1]);
    };
    size_t i = 0;
    while (i < p.size() && !IsPlaceholder(p[i]) && !pointStarts(i)) ++i;
    if (i == p.size()) return d;
    d.begin = i;
    size_t intBegin = i;
    while (i < p.size() && IsPlaceholder(p[i])) ++i;
    size_t firstZero = p.substr(intBegin, i - intBegin).find('0');
    if (firstZero != std::string_view::npos) d.minInt = static_cast<int>(i - intBegin - firstZero);
    if (pointStarts(i)) {
        ++i;
        for (; i < p.size() && IsPlaceholder(p[i]); ++i) {
            ++d.maxFrac;
            if (p[i] == '0') d.minFrac = d.maxFrac;
        }
    }
    d.end = i;
    return d;
}

// Decimal digits of round(|value| * 10^decimals), halves away from zero. The decision is made
// on the value printed to 15 significant digits, so 1.005 rounds to 1.01 as a person expects
// even though the nearest double is 1.00499999999999989...
std::string RoundedDigits(double value, int decimals) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kSignificantDigits - 1, std::fabs(value));
    std::string mantissa;  // d.ddd...e+XX -> "dddd..."
    const char* c = buf;
    for (; *c != 'e'; ++c)
        if (*c != '.') mantissa += *c;
    int exponent = std::atoi(c + 1);  // weight of mantissa[0] is 10^exponent
    if (mantissa[0] == '0') return "0";

    long kept = static_cast<long>(exponent) + decimals + 1;  // digits at or above 10^-decimals
    if (kept <= 0) return kept == 0 && mantissa[0] >= '5' ? "1" : "0";
    if (kept >= kSignificantDigits) return mantissa + std::string(kept - kSignificantDigits, '0');
    std::string digits = mantissa.substr(0, static_cast<size_t>(kept));
    if (mantissa[static_cast<size_t>(kept)] >= '5') {
        size_t j = digits.size();
        while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
        if (j == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[j - 1];
    }
    return digits;
}

}  // namespace

// A pattern without placeholders is literal text. Any '%' multiplies by 100 once. A value that
// is no finite number shows "--" for its digits: a readout with no reading.
std::string FormatNumber(double value, std::string_view pattern) {
    DigitPattern d = ParsePattern(pattern);
    if (d.begin == std::string_view::npos) return std::string(pattern);
    if (pattern.find('%') != std::string_view::npos) value *= 100.0;
    if (!std::isfinite(value))
        return std::string(pattern.substr(0, d.begin)) + "--" + std::string(pattern.substr(d.end));

    std::string digits = RoundedDigits(value, d.maxFrac);
    if (digits.size() < static_cast<size_t>(d.maxFrac) + 1)
        digits.insert(0, static_cast<size_t>(d.maxFrac) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(d.maxFrac));
    std::string frac = digits.substr(whole.size());
    bool isZero = digits.find_first_not_of('0') == std::string::npos;

    while (frac.size() > static_cast<size_t>(d.minFrac) && frac.back() == '0') frac.pop_back();
    // "#" hides a zero integer part (".5"), but a number never vanishes completely.
    if (whole == "0" && d.minInt == 0 && !frac.empty()) whole.clear();
    if (whole.size() < static_cast<size_t>(d.minInt))
        whole.insert(0, static_cast<size_t>(d.minInt) - whole.size(), '0');

    std::string out(pattern.substr(0, d.begin));
    if (value < 0 && !isZero) out += '-';  // a value that rounds to zero shows no "-0"
    out += whole;
    if (!frac.empty()) out += '.' + frac;
    out += pattern.substr(d.end);
    return out;
}

}  // namespace aloft
